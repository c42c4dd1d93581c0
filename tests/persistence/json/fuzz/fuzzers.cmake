qv_add_fuzzer(json_parse
    SOURCES tests/persistence/json/fuzz/JsonParseFuzz.cpp
            persistence/json/JsonValue.cpp persistence/json/JsonReader.cpp
            persistence/json/JsonWriter.cpp persistence/json/SipHash.cpp
    DICT tests/persistence/json/fuzz/json.dict
    SEEDS tests/persistence/json/fuzz/seeds)
