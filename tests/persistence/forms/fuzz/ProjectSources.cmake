# The sources a fuzz target needs to read, check and write a project document:
# its JSON forms, the JSON reader and writer, and the records they fill.
set(QV_FUZZ_PROJECT_SOURCES
    tests/persistence/forms/fuzz/ProjectChecks.cpp
    persistence/forms/ProjectJson.cpp persistence/forms/SongSettingsJson.cpp
    persistence/forms/LayerParamsJson.cpp persistence/forms/BassChordJson.cpp
    persistence/forms/ArpJson.cpp persistence/forms/MelodyJson.cpp persistence/forms/MelodyPostJson.cpp
    persistence/forms/TweakJson.cpp persistence/forms/ClipJson.cpp persistence/forms/JsonRules.cpp
    persistence/json/JsonValue.cpp persistence/json/JsonReader.cpp persistence/json/JsonWriter.cpp
    persistence/json/SipHash.cpp
    plugin/ClipModel.cpp plugin/SongSettings.cpp plugin/LayerParams.cpp plugin/BassParams.cpp
    plugin/ChordParams.cpp plugin/ArpParams.cpp plugin/MelodyParams.cpp plugin/MelodyPostParams.cpp
    plugin/LayerTweak.cpp plugin/MusicalTime.cpp plugin/Utf8Text.cpp
    theory/patterns/MelodyRhythmLibrary.cpp theory/patterns/MelodyRhythmTable.cpp)
