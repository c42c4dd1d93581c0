#!/usr/bin/env bash
# Runs a command without address randomisation where the kernel allows it.
# Sanitizer run-times (ThreadSanitizer, AddressSanitizer)
# cannot always place their shadow memory when the kernel randomises
# addresses with more than 28 bits, and then die at start-up or hang.
if setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R "$@"
fi
exec "$@"
