#pragma once

// The editor's per-user settings file: a few named texts in the framework's
// properties format (XML: <PROPERTIES> with one <VALUE name=".." val=".."/>
// per setting). It is read once, when the object is made, and only when it is
// a regular file of at most 64 KiB in proper form; anything else (a FIFO, a
// folder, a larger file, broken XML) reads as no settings, without a word,
// and is never written over. A missing file reads as empty and is made by the
// first write. Every change writes the whole file at once through
// ui::writeFileReplacing, so a settings file kept as a symbolic link stays a
// link. Message thread only.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace qv::shell {

class SettingsFile {
public:
    // The largest file read as settings.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    explicit SettingsFile(const juce::File& file);

    // True when the file was read (or is missing): only then are values read
    // from it and written to it.
    bool isValidFile() const { return valid; }

    bool containsKey(const juce::String& key) const;
    // The stored text, or the fallback when the key is not there.
    juce::String getValue(const juce::String& key, const juce::String& fallback = {}) const;
    // The stored text's leading integer (0 when there is none), or the
    // fallback when the key is not there.
    int getIntValue(const juce::String& key, int fallback) const;

    // Stores the value as text and writes the file at once, even when the
    // value is unchanged. False when the file is not valid or the write
    // failed (the file then stays as it was).
    bool setValue(const juce::String& key, const juce::var& value);

    // The file's content for the values held.
    juce::String fileText() const;

private:
    juce::File file;
    bool valid = false;
    juce::StringPairArray values{false}; // in file order; keys compared with case
};

} // namespace qv::shell
