qv_add_fuzzer(midi_read
    SOURCES tests/persistence/midi/fuzz/MidiReadFuzz.cpp
            persistence/midi/MidiFileReader.cpp persistence/midi/MidiFileWriter.cpp
            plugin/ClipModel.cpp plugin/MusicalTime.cpp
    DICT tests/persistence/midi/fuzz/midi.dict
    SEEDS tests/persistence/midi/fuzz/seeds)
