#include "theory/patterns/MelodyRhythmLibrary.h"

namespace qv::gen {

// Fields: name, genre, grid A, steps A, grid B, steps B, note length percent.
// Variants keep their base row's genre, grid and letter A. Short and Legato
// change only the note length. Long B plays letter A and then the base's
// letter B, an answer over two phrases. Thin keeps A's strong notes and lets
// the note before each dropped one ring on (a rest stays a rest). Echo is
// letter A one beat late, its tail cut at the end of the phrase.
const std::array<MelodyRhythmPreset, kMelodyRhythmPresetCount> melodyRhythmPresets{{
    // Basic
    {"Whole Note", Genre::Basic, 4, "X---------------", 4, "X-----------X---", 90}, // 0
    {"Whole Note (Echo)", Genre::Basic, 4, "X---------------", 4, "....X-----------", 90}, // 1
    {"Whole Note (Long B)", Genre::Basic, 4, "X---------------", 4, "X---------------X-----------X---", 90}, // 2
    {"Half Notes", Genre::Basic, 4, "X-------x-------", 4, "X-------x---X---", 90}, // 3
    {"Half Notes (Thin)", Genre::Basic, 4, "X-------x-------", 4, "X---------------", 90}, // 4
    {"Half Notes (Long B)", Genre::Basic, 4, "X-------x-------", 4, "X-------x-------X-------x---X---", 90}, // 5
    {"Quarter Notes", Genre::Basic, 4, "X---x---x---x---", 4, "X---x---x---X---", 90}, // 6
    {"Quarter Notes (Long B)", Genre::Basic, 4, "X---x---x---x---", 4, "X---x---x---x---X---x---x---X---", 90}, // 7
    {"Dotted Quarters", Genre::Basic, 4, "X-----x-----x---", 4, "X-----x-----X---", 90}, // 8
    {"Dotted Quarters (Short)", Genre::Basic, 4, "X-----x-----x---", 4, "X-----x-----X---", 50}, // 9
    {"Eighth Notes", Genre::Basic, 4, "X-x-x-x-x-x-x-x-", 4, "X-x-x-x-x-x-X---", 90}, // 10
    {"Eighth Notes (Legato)", Genre::Basic, 4, "X-x-x-x-x-x-x-x-", 4, "X-x-x-x-x-x-X---", 100}, // 11
    {"Long Short", Genre::Basic, 4, "X-----x-X-------", 4, "X-----x-X---X---", 90}, // 12
    {"Long Short (Echo)", Genre::Basic, 4, "X-----x-X-------", 4, "....X-----x-X---", 90}, // 13
    {"Long Short (Thin)", Genre::Basic, 4, "X-----x-X-------", 4, "X-------X-------", 90}, // 14
    {"Syncopated Quarters", Genre::Basic, 4, "x----x---x---x--", 4, "x----x---x--X---", 90}, // 15
    {"Syncopated Quarters (Thin)", Genre::Basic, 4, "x----x---x---x--", 4, "x----x-------x--", 90}, // 16
    {"Syncopated Quarters (Long B)", Genre::Basic, 4, "x----x---x---x--", 4, "x----x---x---x--x----x---x--X---", 90}, // 17
    {"Tresillo Line", Genre::Basic, 4, "X--x--x-X--x--x-", 4, "X--x--x-X--xX---", 90}, // 18
    {"Tresillo Line (Long B)", Genre::Basic, 4, "X--x--x-X--x--x-", 4, "X--x--x-X--x--x-X--x--x-X--xX---", 90}, // 19
    {"Pickup Hold", Genre::Basic, 4, "..x-x-X---------", 4, "..x-x-X-----X---", 90}, // 20
    {"Pickup Hold (Short)", Genre::Basic, 4, "..x-x-X---------", 4, "..x-x-X-----X---", 50}, // 21
    {"Sixteenth Runs", Genre::Basic, 4, "xxxxX---xxxxX---", 4, "X---xxxxX---xxxx", 90}, // 22
    {"Sixteenth Runs (Legato)", Genre::Basic, 4, "xxxxX---xxxxX---", 4, "X---xxxxX---xxxx", 100}, // 23
    {"Triplet Lilt", Genre::Basic, 3, "X--x--x--x--", 3, "X--x--x--X--", 90}, // 24
    {"Triplet Lilt (Echo)", Genre::Basic, 3, "X--x--x--x--", 3, "...X--x--x--", 90}, // 25
    {"Triplet Lilt (Thin)", Genre::Basic, 3, "X--x--x--x--", 3, "X-----x-----", 90}, // 26
    {"Two Bar Phrase", Genre::Basic, 2, "X---x---X---x-x-", 2, "X---x---X---X---", 90}, // 27
    {"Two Bar Phrase (Thin)", Genre::Basic, 2, "X---x---X---x-x-", 2, "X---x---X-------", 90}, // 28
    {"Two Bar Phrase (Long B)", Genre::Basic, 2, "X---x---X---x-x-", 2, "X---x---X---x-x-X---x---X---X---", 90}, // 29
    {"Beat Cell", Genre::Basic, 4, "x-xx", 4, "x-xX", 90}, // 30
    {"Beat Cell (Long B)", Genre::Basic, 4, "x-xx", 4, "x-xxx-xX", 90}, // 31
    {"Half Bar Cell", Genre::Basic, 4, "x--x--x-", 4, "x--x--X-", 90}, // 32
    {"Half Bar Cell (Short)", Genre::Basic, 4, "x--x--x-", 4, "x--x--X-", 50}, // 33

    // Dance-pop
    {"Vocal Hook", Genre::DancePop, 4, "x----x--X----x--", 4, "x----x--X---X---", 90}, // 34
    {"Vocal Hook (Echo)", Genre::DancePop, 4, "x----x--X----x--", 4, "....x----x--X---", 90}, // 35
    {"Vocal Hook (Thin)", Genre::DancePop, 4, "x----x--X----x--", 4, "x-------X-------", 90}, // 36
    {"Pop Chant", Genre::DancePop, 4, "x-x-x-x-x--x--x-", 4, "x-x-x-x-x--xX---", 90}, // 37
    {"Pop Chant (Thin)", Genre::DancePop, 4, "x-x-x-x-x--x--x-", 4, "x-x-x---x-------", 90}, // 38
    {"Pop Chant (Long B)", Genre::DancePop, 4, "x-x-x-x-x--x--x-", 4, "x-x-x-x-x--x--x-x-x-x-x-x--xX---", 90}, // 39
    {"Verse Walk", Genre::DancePop, 4, "x---x---x-x-x---", 4, "x---x---x-x-X---", 90}, // 40
    {"Verse Walk (Long B)", Genre::DancePop, 4, "x---x---x-x-x---", 4, "x---x---x-x-x---x---x---x-x-X---", 90}, // 41
    {"Chorus Lift", Genre::DancePop, 4, "X-----x-x---X---", 4, "X---X-----x-x---", 90}, // 42
    {"Chorus Lift (Short)", Genre::DancePop, 4, "X-----x-x---X---", 4, "X---X-----x-x---", 50}, // 43
    {"Anthem Quarters", Genre::DancePop, 4, "X---x---X---x-x-", 4, "X---x---X---X---", 90}, // 44
    {"Anthem Quarters (Legato)", Genre::DancePop, 4, "X---x---X---x-x-", 4, "X---x---X---X---", 100}, // 45
    {"Offbeat Hook", Genre::DancePop, 4, "..x-..x-..x-..x-", 4, "..x-..x-..x-X---", 90}, // 46
    {"Offbeat Hook (Long B)", Genre::DancePop, 4, "..x-..x-..x-..x-", 4, "..x-..x-..x-..x-..x-..x-..x-X---", 90}, // 47
    {"Offbeat Hook (Short)", Genre::DancePop, 4, "..x-..x-..x-..x-", 4, "..x-..x-..x-X---", 50}, // 48
    {"Breath Phrase", Genre::DancePop, 4, "x-x-X-------..x-", 4, "x-x-X-------X---", 90}, // 49
    {"Breath Phrase (Long B)", Genre::DancePop, 4, "x-x-X-------..x-", 4, "x-x-X-------..x-x-x-X-------X---", 90}, // 50
    {"Breath Phrase (Short)", Genre::DancePop, 4, "x-x-X-------..x-", 4, "x-x-X-------X---", 50}, // 51
    {"Bouncy Eighths", Genre::DancePop, 4, "x-.x-x..x-.x-x..", 4, "x-.x-x..x-.xX---", 90}, // 52
    {"Bouncy Eighths (Long B)", Genre::DancePop, 4, "x-.x-x..x-.x-x..", 4, "x-.x-x..x-.x-x..x-.x-x..x-.xX---", 90}, // 53
    {"Two Bar Hook", Genre::DancePop, 2, "X---x-x-X-----x-", 2, "X---x-x-X---X---", 90}, // 54
    {"Two Bar Hook (Short)", Genre::DancePop, 2, "X---x-x-X-----x-", 2, "X---x-x-X---X---", 50}, // 55
    {"Triplet Hook", Genre::DancePop, 3, "X---x-x--X--", 3, "X--X---x-x--", 90}, // 56
    {"Triplet Hook (Legato)", Genre::DancePop, 3, "X---x-x--X--", 3, "X--X---x-x--", 100}, // 57

    // EDM
    {"Festival Hook", Genre::Edm, 4, "X--x--x-X--x-x--", 4, "X--x--x-X--xX---", 90}, // 58
    {"Festival Hook (Echo)", Genre::Edm, 4, "X--x--x-X--x-x--", 4, "....X--x--x-X--x", 90}, // 59
    {"Festival Hook (Thin)", Genre::Edm, 4, "X--x--x-X--x-x--", 4, "X-----x-X-------", 90}, // 60
    {"Drop Stab", Genre::Edm, 4, "X-..x-..X-..x-..", 4, "X-..x-..X-..X---", 90}, // 61
    {"Drop Stab (Long B)", Genre::Edm, 4, "X-..x-..X-..x-..", 4, "X-..x-..X-..x-..X-..x-..X-..X---", 90}, // 62
    {"Drop Stab (Short)", Genre::Edm, 4, "X-..x-..X-..x-..", 4, "X-..x-..X-..X---", 50}, // 63
    {"Rave Riff", Genre::Edm, 4, "xx-xx-xx-x-xx---", 4, "xx-xx-xx-x-xX---", 90}, // 64
    {"Rave Riff (Long B)", Genre::Edm, 4, "xx-xx-xx-x-xx---", 4, "xx-xx-xx-x-xx---xx-xx-xx-x-xX---", 90}, // 65
    {"Supersaw Hold", Genre::Edm, 4, "X-----------x---", 4, "X-----------X---", 90}, // 66
    {"Supersaw Hold (Short)", Genre::Edm, 4, "X-----------x---", 4, "X-----------X---", 50}, // 67
    {"Build Pulse", Genre::Edm, 4, "x-x-x-x-xxxxxxxx", 4, "x-x-x-x-xxxxX---", 90}, // 68
    {"Build Pulse (Legato)", Genre::Edm, 4, "x-x-x-x-xxxxxxxx", 4, "x-x-x-x-xxxxX---", 100}, // 69
    {"Anthem Chant", Genre::Edm, 4, "X-----x-X-----x-", 4, "X-----x-X---X---", 90}, // 70
    {"Anthem Chant (Echo)", Genre::Edm, 4, "X-----x-X-----x-", 4, "....X-----x-X---", 90}, // 71
    {"Anthem Chant (Thin)", Genre::Edm, 4, "X-----x-X-----x-", 4, "X-------X-------", 90}, // 72
    {"Pluck Run", Genre::Edm, 4, "x-x--x-x-x-x-x--", 4, "x-x--x-x-x-xX---", 90}, // 73
    {"Pluck Run (Thin)", Genre::Edm, 4, "x-x--x-x-x-x-x--", 4, "x-x--x---x---x--", 90}, // 74
    {"Pluck Run (Long B)", Genre::Edm, 4, "x-x--x-x-x-x-x--", 4, "x-x--x-x-x-x-x--x-x--x-x-x-xX---", 90}, // 75
    {"Syncopated Drop", Genre::Edm, 4, "x--x--x---x-x---", 4, "x--x--x---x-X---", 90}, // 76
    {"Syncopated Drop (Long B)", Genre::Edm, 4, "x--x--x---x-x---", 4, "x--x--x---x-x---x--x--x---x-X---", 90}, // 77
    {"Two Bar Lead", Genre::Edm, 2, "X-----x-X---x---", 2, "X-----x-X---X---", 90}, // 78
    {"Two Bar Lead (Short)", Genre::Edm, 2, "X-----x-X---x---", 2, "X-----x-X---X---", 50}, // 79
    {"Pump Cell", Genre::Edm, 4, "X-..x-x-", 4, "X-..x-X-", 90}, // 80
    {"Pump Cell (Legato)", Genre::Edm, 4, "X-..x-x-", 4, "X-..x-X-", 100}, // 81

    // Trance
    {"Rolling Sixteenths", Genre::Trance, 4, "x-xxx-xxx-xxx-xx", 4, "x-xxx-xxx-xxX---", 90}, // 82
    {"Rolling Sixteenths (Thin)", Genre::Trance, 4, "x-xxx-xxx-xxx-xx", 4, "x-x-x-x-x---x---", 90}, // 83
    {"Rolling Sixteenths (Long B)", Genre::Trance, 4, "x-xxx-xxx-xxx-xx", 4, "x-xxx-xxx-xxx-xxx-xxx-xxx-xxX---", 90}, // 84
    {"Epic Rise", Genre::Trance, 4, "x-------x---x---", 4, "x-------x---X---", 90}, // 85
    {"Epic Rise (Thin)", Genre::Trance, 4, "x-------x---x---", 4, "x-------x-------", 90}, // 86
    {"Epic Rise (Long B)", Genre::Trance, 4, "x-------x---x---", 4, "x-------x---x---x-------x---X---", 90}, // 87
    {"Gated Sixteenths", Genre::Trance, 4, "xx.xxx.xxx.xxx.x", 4, "xx.xxx.xxx.xX---", 90}, // 88
    {"Gated Sixteenths (Long B)", Genre::Trance, 4, "xx.xxx.xxx.xxx.x", 4, "xx.xxx.xxx.xxx.xxx.xxx.xxx.xX---", 90}, // 89
    {"Lead Call", Genre::Trance, 4, "X------xX-------", 4, "X------xX---X---", 90}, // 90
    {"Lead Call (Short)", Genre::Trance, 4, "X------xX-------", 4, "X------xX---X---", 50}, // 91
    {"Uplift Phrase", Genre::Trance, 4, "..x-x-x-X---x---", 4, "..x-x-x-X---X---", 90}, // 92
    {"Uplift Phrase (Legato)", Genre::Trance, 4, "..x-x-x-X---x---", 4, "..x-x-x-X---X---", 100}, // 93
    {"Offbeat Lead", Genre::Trance, 4, "..x...x...x...x-", 4, "..x...x...x.X---", 90}, // 94
    {"Offbeat Lead (Echo)", Genre::Trance, 4, "..x...x...x...x-", 4, "......x...x...x.", 90}, // 95
    {"Offbeat Lead (Long B)", Genre::Trance, 4, "..x...x...x...x-", 4, "..x...x...x...x-..x...x...x.X---", 90}, // 96
    {"Dotted Eighth Echo", Genre::Trance, 4, "X--x--x---X-----", 4, "X--x--x---X-X---", 90}, // 97
    {"Dotted Eighth Echo (Thin)", Genre::Trance, 4, "X--x--x---X-----", 4, "X-----x---X-----", 90}, // 98
    {"Dotted Eighth Echo (Long B)", Genre::Trance, 4, "X--x--x---X-----", 4, "X--x--x---X-----X--x--x---X-X---", 90}, // 99
    {"Trance Pulse", Genre::Trance, 4, "x---x---x---x-x-", 4, "x---x---x---X---", 90}, // 100
    {"Trance Pulse (Long B)", Genre::Trance, 4, "x---x---x---x-x-", 4, "x---x---x---x-x-x---x---x---X---", 90}, // 101
    {"Long Phrase", Genre::Trance, 2, "X-------x---x---X-------x-------", 2, "X-------x---x---X-------X-------", 90}, // 102
    {"Long Phrase (Short)", Genre::Trance, 2, "X-------x---x---X-------x-------", 2, "X-------x---x---X-------X-------", 50}, // 103
    {"Gate Cell", Genre::Trance, 4, "xx.x", 4, "xx.X", 90}, // 104
    {"Gate Cell (Legato)", Genre::Trance, 4, "xx.x", 4, "xx.X", 100}, // 105

    // Melodic Techno
    {"Hypnotic Motif", Genre::MelodicTechno, 4, "x---..x-x---..x-", 4, "x---..x-x---X---", 90}, // 106
    {"Hypnotic Motif (Echo)", Genre::MelodicTechno, 4, "x---..x-x---..x-", 4, "....x---..x-x---", 90}, // 107
    {"Hypnotic Motif (Long B)", Genre::MelodicTechno, 4, "x---..x-x---..x-", 4, "x---..x-x---..x-x---..x-x---X---", 90}, // 108
    {"Dark Pulse", Genre::MelodicTechno, 4, "x-..x-..x-..x---", 4, "x-..x-..x-..X---", 90}, // 109
    {"Dark Pulse (Long B)", Genre::MelodicTechno, 4, "x-..x-..x-..x---", 4, "x-..x-..x-..x---x-..x-..x-..X---", 90}, // 110
    {"Dark Pulse (Short)", Genre::MelodicTechno, 4, "x-..x-..x-..x---", 4, "x-..x-..x-..X---", 50}, // 111
    {"Slow Burn", Genre::MelodicTechno, 4, "X---------x-----", 4, "X---------x-X---", 90}, // 112
    {"Slow Burn (Long B)", Genre::MelodicTechno, 4, "X---------x-----", 4, "X---------x-----X---------x-X---", 90}, // 113
    {"Minor Lament", Genre::MelodicTechno, 4, "x--x----X-----x-", 4, "x--x----X---X---", 90}, // 114
    {"Minor Lament (Short)", Genre::MelodicTechno, 4, "x--x----X-----x-", 4, "x--x----X---X---", 50}, // 115
    {"Pedal Eighths", Genre::MelodicTechno, 4, "x-x-x-x-x-x-x---", 4, "x-x-x-x-x-x-X---", 90}, // 116
    {"Pedal Eighths (Legato)", Genre::MelodicTechno, 4, "x-x-x-x-x-x-x---", 4, "x-x-x-x-x-x-X---", 100}, // 117
    {"Off Grid Echo", Genre::MelodicTechno, 4, ".x-..x-..x-..x-.", 4, ".x-..x-..x-.X---", 90}, // 118
    {"Off Grid Echo (Long B)", Genre::MelodicTechno, 4, ".x-..x-..x-..x-.", 4, ".x-..x-..x-..x-..x-..x-..x-.X---", 90}, // 119
    {"Off Grid Echo (Short)", Genre::MelodicTechno, 4, ".x-..x-..x-..x-.", 4, ".x-..x-..x-.X---", 50}, // 120
    {"Wide Phrase", Genre::MelodicTechno, 2, "X-------x-----x-X-------x---x---", 2, "X-------x-----x-X-------X-------", 90}, // 121
    {"Wide Phrase (Thin)", Genre::MelodicTechno, 2, "X-------x-----x-X-------x---x---", 2, "X-------x-------X---------------", 90}, // 122
    {"Wide Phrase (Short)", Genre::MelodicTechno, 2, "X-------x-----x-X-------x---x---", 2, "X-------x-----x-X-------X-------", 50}, // 123
    {"Triplet Drive", Genre::MelodicTechno, 3, "x-xx-xx-xx-x", 3, "x-xx-xx-xX--", 90}, // 124
    {"Triplet Drive (Long B)", Genre::MelodicTechno, 3, "x-xx-xx-xx-x", 3, "x-xx-xx-xx-xx-xx-xx-xX--", 90}, // 125

    // Techno
    {"Techno Stab", Genre::Techno, 4, "x-....x.x-....x.", 4, "x-....x.x-..X---", 90}, // 126
    {"Techno Stab (Echo)", Genre::Techno, 4, "x-....x.x-....x.", 4, "....x-....x.x-..", 90}, // 127
    {"Techno Stab (Thin)", Genre::Techno, 4, "x-....x.x-....x.", 4, "x-......x-......", 90}, // 128
    {"Steady Stabs", Genre::Techno, 4, "x...x...x...x...", 4, "x...x...x...X---", 90}, // 129
    {"Steady Stabs (Thin)", Genre::Techno, 4, "x...x...x...x...", 4, "x.......x.......", 90}, // 130
    {"Steady Stabs (Long B)", Genre::Techno, 4, "x...x...x...x...", 4, "x...x...x...x...x...x...x...X---", 90}, // 131
    {"Offbeat Stabs", Genre::Techno, 4, "..x...x...x...x.", 4, "..x...x...x.X---", 90}, // 132
    {"Offbeat Stabs (Long B)", Genre::Techno, 4, "..x...x...x...x.", 4, "..x...x...x...x...x...x...x.X---", 90}, // 133
    {"Acid Riff", Genre::Techno, 4, "x-xx-x-xx-xx-x--", 4, "x-xx-x-xx-xxX---", 90}, // 134
    {"Acid Riff (Short)", Genre::Techno, 4, "x-xx-x-xx-xx-x--", 4, "x-xx-x-xx-xxX---", 50}, // 135
    {"Hold Release", Genre::Techno, 4, "X-----------..x.", 4, "X-----------X---", 90}, // 136
    {"Hold Release (Legato)", Genre::Techno, 4, "X-----------..x.", 4, "X-----------X---", 100}, // 137
    {"Sync Stabs", Genre::Techno, 4, "x..x..x.x..x..x.", 4, "x..x..x.x..xX---", 90}, // 138
    {"Sync Stabs (Echo)", Genre::Techno, 4, "x..x..x.x..x..x.", 4, "....x..x..x.x..x", 90}, // 139
    {"Sync Stabs (Thin)", Genre::Techno, 4, "x..x..x.x..x..x.", 4, "x.....x.x.......", 90}, // 140
    {"Hat Line", Genre::Techno, 4, "x.x.x.x.x.x.x.x.", 4, "x.x.x.x.x.x.X---", 90}, // 141
    {"Hat Line (Thin)", Genre::Techno, 4, "x.x.x.x.x.x.x.x.", 4, "x...x...x...x...", 90}, // 142
    {"Hat Line (Long B)", Genre::Techno, 4, "x.x.x.x.x.x.x.x.", 4, "x.x.x.x.x.x.x.x.x.x.x.x.x.x.X---", 90}, // 143
    {"Dark Run", Genre::Techno, 4, "xxxx....xxxx....", 4, "xxxx....xxxxX---", 90}, // 144
    {"Dark Run (Long B)", Genre::Techno, 4, "xxxx....xxxx....", 4, "xxxx....xxxx....xxxx....xxxxX---", 90}, // 145
    {"Acid Cell", Genre::Techno, 4, "x-xx-x-x", 4, "x-xx-xX-", 90}, // 146
    {"Acid Cell (Short)", Genre::Techno, 4, "x-xx-x-x", 4, "x-xx-xX-", 50}, // 147

    // Deep / Tech House
    {"Chord Stab Line", Genre::DeepTechHouse, 4, "..x-----..x-----", 4, "..x-----..x-X---", 90}, // 148
    {"Chord Stab Line (Echo)", Genre::DeepTechHouse, 4, "..x-----..x-----", 4, "......x-----..x-", 90}, // 149
    {"Chord Stab Line (Long B)", Genre::DeepTechHouse, 4, "..x-----..x-----", 4, "..x-----..x-----..x-----..x-X---", 90}, // 150
    {"Soulful Lilt", Genre::DeepTechHouse, 4, "x--x--x-..x-x---", 4, "x--x--x-..x-X---", 90}, // 151
    {"Soulful Lilt (Long B)", Genre::DeepTechHouse, 4, "x--x--x-..x-x---", 4, "x--x--x-..x-x---x--x--x-..x-X---", 90}, // 152
    {"Soulful Lilt (Short)", Genre::DeepTechHouse, 4, "x--x--x-..x-x---", 4, "x--x--x-..x-X---", 50}, // 153
    {"Shuffle Hook", Genre::DeepTechHouse, 4, "x---.x--x---.x--", 4, "x---.x--x---X---", 90}, // 154
    {"Shuffle Hook (Long B)", Genre::DeepTechHouse, 4, "x---.x--x---.x--", 4, "x---.x--x---.x--x---.x--x---X---", 90}, // 155
    {"House Offbeats", Genre::DeepTechHouse, 4, "..x...x...x..x-.", 4, "..x...x...x.X---", 90}, // 156
    {"House Offbeats (Short)", Genre::DeepTechHouse, 4, "..x...x...x..x-.", 4, "..x...x...x.X---", 50}, // 157
    {"Jazzy Push", Genre::DeepTechHouse, 4, "x-.x--x.x--x-.x.", 4, "x-.x--x.x--xX---", 90}, // 158
    {"Jazzy Push (Legato)", Genre::DeepTechHouse, 4, "x-.x--x.x--x-.x.", 4, "x-.x--x.x--xX---", 100}, // 159
    {"Piano House", Genre::DeepTechHouse, 4, "X--x--x-..x-x-..", 4, "X--x--x-..x-X---", 90}, // 160
    {"Piano House (Echo)", Genre::DeepTechHouse, 4, "X--x--x-..x-x-..", 4, "....X--x--x-..x-", 90}, // 161
    {"Piano House (Long B)", Genre::DeepTechHouse, 4, "X--x--x-..x-x-..", 4, "X--x--x-..x-x-..X--x--x-..x-X---", 90}, // 162
    {"Long Breath", Genre::DeepTechHouse, 4, "x------x----..x-", 4, "x------x----X---", 90}, // 163
    {"Long Breath (Thin)", Genre::DeepTechHouse, 4, "x------x----..x-", 4, "x-----------..x-", 90}, // 164
    {"Long Breath (Long B)", Genre::DeepTechHouse, 4, "x------x----..x-", 4, "x------x----..x-x------x----X---", 90}, // 165
    {"Late Groove", Genre::DeepTechHouse, 4, ".x-x-.x-.x-x-.x-", 4, ".x-x-.x-.x-xX---", 90}, // 166
    {"Late Groove (Long B)", Genre::DeepTechHouse, 4, ".x-x-.x-.x-x-.x-", 4, ".x-x-.x-.x-x-.x-.x-x-.x-.x-xX---", 90}, // 167
    {"Two Bar Groove", Genre::DeepTechHouse, 2, "x-..x---.x--x-..x-..x---x-..x---", 2, "x-..x---.x--x-..x-..x---X-------", 90}, // 168
    {"Two Bar Groove (Short)", Genre::DeepTechHouse, 2, "x-..x---.x--x-..x-..x---x-..x---", 2, "x-..x---.x--x-..x-..x---X-------", 50}, // 169
    {"Bar And A Half", Genre::DeepTechHouse, 2, "x---x-..x---", 2, "x---x-..xX--", 90}, // 170
    {"Bar And A Half (Legato)", Genre::DeepTechHouse, 2, "x---x-..x---", 2, "x---x-..xX--", 100}, // 171

    // Future Bass
    {"Wobble Lead", Genre::FutureBass, 4, "x---x---x--x-x--", 4, "x---x---x--xX---", 90}, // 172
    {"Wobble Lead (Echo)", Genre::FutureBass, 4, "x---x---x--x-x--", 4, "....x---x---x--x", 90}, // 173
    {"Wobble Lead (Thin)", Genre::FutureBass, 4, "x---x---x--x-x--", 4, "x---x---x-------", 90}, // 174
    {"Bright Pluck", Genre::FutureBass, 4, "x-x---x-x-x---x-", 4, "x-x---x-x-x-X---", 90}, // 175
    {"Bright Pluck (Thin)", Genre::FutureBass, 4, "x-x---x-x-x---x-", 4, "x-----x-x-----x-", 90}, // 176
    {"Bright Pluck (Long B)", Genre::FutureBass, 4, "x-x---x-x-x---x-", 4, "x-x---x-x-x---x-x-x---x-x-x-X---", 90}, // 177
    {"Kawaii Hook", Genre::FutureBass, 4, "X--x-x--X--x-x--", 4, "X--x-x--X--xX---", 90}, // 178
    {"Kawaii Hook (Long B)", Genre::FutureBass, 4, "X--x-x--X--x-x--", 4, "X--x-x--X--x-x--X--x-x--X--xX---", 90}, // 179
    {"Rising Phrase", Genre::FutureBass, 4, "x----x----x----x", 4, "x----x----x-X---", 90}, // 180
    {"Rising Phrase (Short)", Genre::FutureBass, 4, "x----x----x----x", 4, "x----x----x-X---", 50}, // 181
    {"Sidechain Pump", Genre::FutureBass, 4, "X...x...X...x...", 4, "X...x...X...X---", 90}, // 182
    {"Sidechain Pump (Legato)", Genre::FutureBass, 4, "X...x...X...x...", 4, "X...x...X...X---", 100}, // 183
    {"Triplet Sparkle", Genre::FutureBass, 3, "x-xx-xx--x--", 3, "x-xx-xx--X--", 90}, // 184
    {"Triplet Sparkle (Echo)", Genre::FutureBass, 3, "x-xx-xx--x--", 3, "...x-xx-xx--", 90}, // 185
    {"Triplet Sparkle (Thin)", Genre::FutureBass, 3, "x-xx-xx--x--", 3, "x-----x--x--", 90}, // 186
    {"Sync Lead", Genre::FutureBass, 4, "X--x--X---x-x---", 4, "X--x--X---x-X---", 90}, // 187
    {"Sync Lead (Thin)", Genre::FutureBass, 4, "X--x--X---x-x---", 4, "X-----X-----x---", 90}, // 188
    {"Sync Lead (Long B)", Genre::FutureBass, 4, "X--x--X---x-x---", 4, "X--x--X---x-x---X--x--X---x-X---", 90}, // 189
    {"Drop Hold", Genre::FutureBass, 4, "X--------------x", 4, "X-----------X---", 90}, // 190
    {"Drop Hold (Long B)", Genre::FutureBass, 4, "X--------------x", 4, "X--------------xX-----------X---", 90}, // 191
    {"Two Bar Melody", Genre::FutureBass, 2, "X---x---X-x-----x---X-----x-x---", 2, "X---x---X-x-----x---X---X-------", 90}, // 192
    {"Two Bar Melody (Short)", Genre::FutureBass, 2, "X---x---X-x-----x---X-----x-x---", 2, "X---x---X-x-----x---X---X-------", 50}, // 193

    // Trap
    {"Trap Bell", Genre::Trap, 4, "X-------..x-----", 4, "X-------..x-X---", 90}, // 194
    {"Trap Bell (Echo)", Genre::Trap, 4, "X-------..x-----", 4, "....X-------..x-", 90}, // 195
    {"Trap Bell (Long B)", Genre::Trap, 4, "X-------..x-----", 4, "X-------..x-----X-------..x-X---", 90}, // 196
    {"Hi Hat Melody", Genre::Trap, 4, "x-x.x-x.x-x.xxx.", 4, "x-x.x-x.x-x.X---", 90}, // 197
    {"Hi Hat Melody (Thin)", Genre::Trap, 4, "x-x.x-x.x-x.xxx.", 4, "x-x.x--.x--.x--.", 90}, // 198
    {"Hi Hat Melody (Long B)", Genre::Trap, 4, "x-x.x-x.x-x.xxx.", 4, "x-x.x-x.x-x.xxx.x-x.x-x.x-x.X---", 90}, // 199
    {"Triplet Trap", Genre::Trap, 3, "x--x-xx--x-x", 3, "x--x-xx--X--", 90}, // 200
    {"Triplet Trap (Long B)", Genre::Trap, 3, "x--x-xx--x-x", 3, "x--x-xx--x-xx--x-xx--X--", 90}, // 201
    {"Sparse Hook", Genre::Trap, 4, "x----------x----", 4, "x----------xX---", 90}, // 202
    {"Sparse Hook (Short)", Genre::Trap, 4, "x----------x----", 4, "x----------xX---", 50}, // 203
    {"Slide Phrase", Genre::Trap, 4, "X------x------x-", 4, "X------x----X---", 90}, // 204
    {"Slide Phrase (Legato)", Genre::Trap, 4, "X------x------x-", 4, "X------x----X---", 100}, // 205
    {"Drill Bounce", Genre::Trap, 4, "x--x--x.x--x..x.", 4, "x--x--x.x--xX---", 90}, // 206
    {"Drill Bounce (Echo)", Genre::Trap, 4, "x--x--x.x--x..x.", 4, "....x--x--x.x--x", 90}, // 207
    {"Drill Bounce (Long B)", Genre::Trap, 4, "x--x--x.x--x..x.", 4, "x--x--x.x--x..x.x--x--x.x--xX---", 90}, // 208
    {"Dark Keys", Genre::Trap, 4, "x-..x-....x-x---", 4, "x-..x-....x-X---", 90}, // 209
    {"Dark Keys (Long B)", Genre::Trap, 4, "x-..x-....x-x---", 4, "x-..x-....x-x---x-..x-....x-X---", 90}, // 210
    {"Dark Keys (Short)", Genre::Trap, 4, "x-..x-....x-x---", 4, "x-..x-....x-X---", 50}, // 211
    {"Long Trap Phrase", Genre::Trap, 2, "X-------x-------X---x-------x---", 2, "X-------x-------X---x---X-------", 90}, // 212
    {"Long Trap Phrase (Short)", Genre::Trap, 2, "X-------x-------X---x-------x---", 2, "X-------x-------X---x---X-------", 50}, // 213

    // Afro House
    {"Afro Lilt", Genre::AfroHouse, 4, "x--x--x-x--x--x-", 4, "x--x--x-x--xX---", 90}, // 214
    {"Afro Lilt (Echo)", Genre::AfroHouse, 4, "x--x--x-x--x--x-", 4, "....x--x--x-x--x", 90}, // 215
    {"Afro Lilt (Thin)", Genre::AfroHouse, 4, "x--x--x-x--x--x-", 4, "x--x----x--x----", 90}, // 216
    {"Percussive Hook", Genre::AfroHouse, 4, "x.x..x.xx.x..x.x", 4, "x.x..x.xx.x.X---", 90}, // 217
    {"Percussive Hook (Thin)", Genre::AfroHouse, 4, "x.x..x.xx.x..x.x", 4, "x.x.....x.x.....", 90}, // 218
    {"Percussive Hook (Long B)", Genre::AfroHouse, 4, "x.x..x.xx.x..x.x", 4, "x.x..x.xx.x..x.xx.x..x.xx.x.X---", 90}, // 219
    {"Clave Melody", Genre::AfroHouse, 4, "x--x--x-----x-x-", 4, "x--x--x-----X---", 90}, // 220
    {"Clave Melody (Long B)", Genre::AfroHouse, 4, "x--x--x-----x-x-", 4, "x--x--x-----x-x-x--x--x-----X---", 90}, // 221
    {"Call Chant", Genre::AfroHouse, 4, "X---x-x-X-------", 4, "X---x-x-X---X---", 90}, // 222
    {"Call Chant (Short)", Genre::AfroHouse, 4, "X---x-x-X-------", 4, "X---x-x-X---X---", 50}, // 223
    {"Triplet Roll", Genre::AfroHouse, 3, "x-xx--x-xx--", 3, "x-xx--x-xX--", 90}, // 224
    {"Triplet Roll (Legato)", Genre::AfroHouse, 3, "x-xx--x-xx--", 3, "x-xx--x-xX--", 100}, // 225
    {"Rolling Afro", Genre::AfroHouse, 4, "x-x.x-x.x-x.x-x-", 4, "x-x.x-x.x-x.X---", 90}, // 226
    {"Rolling Afro (Echo)", Genre::AfroHouse, 4, "x-x.x-x.x-x.x-x-", 4, "....x-x.x-x.x-x.", 90}, // 227
    {"Rolling Afro (Thin)", Genre::AfroHouse, 4, "x-x.x-x.x-x.x-x-", 4, "x--.x--.x--.x---", 90}, // 228
    {"Tribal Phrase", Genre::AfroHouse, 4, "X-.x-.x-X-.x-.x-", 4, "X-.x-.x-X-.xX---", 90}, // 229
    {"Tribal Phrase (Long B)", Genre::AfroHouse, 4, "X-.x-.x-X-.x-.x-", 4, "X-.x-.x-X-.x-.x-X-.x-.x-X-.xX---", 90}, // 230
    {"Tribal Phrase (Short)", Genre::AfroHouse, 4, "X-.x-.x-X-.x-.x-", 4, "X-.x-.x-X-.xX---", 50}, // 231
    {"Long Call", Genre::AfroHouse, 2, "X---x---x-..x---X---x---x-..x---", 2, "X---x---x-..x---X---x---X-------", 90}, // 232
    {"Long Call (Short)", Genre::AfroHouse, 2, "X---x---x-..x---X---x---x-..x---", 2, "X---x---x-..x---X---x---X-------", 50}, // 233
    {"Clave Cell", Genre::AfroHouse, 4, "x-x..x.x", 4, "x-x..xX-", 90}, // 234
    {"Clave Cell (Short)", Genre::AfroHouse, 4, "x-x..x.x", 4, "x-x..xX-", 50}, // 235

    // Ballad
    {"Slow Hold", Genre::Ballad, 4, "X-------x-----x-", 4, "X-------x---X---", 90}, // 236
    {"Slow Hold (Echo)", Genre::Ballad, 4, "X-------x-----x-", 4, "....X-------x---", 90}, // 237
    {"Slow Hold (Thin)", Genre::Ballad, 4, "X-------x-----x-", 4, "X-------x-------", 90}, // 238
    {"Waltz Feel", Genre::Ballad, 3, "X----x---x--", 3, "X----x---X--", 90}, // 239
    {"Waltz Feel (Thin)", Genre::Ballad, 3, "X----x---x--", 3, "X--------x--", 90}, // 240
    {"Waltz Feel (Long B)", Genre::Ballad, 3, "X----x---x--", 3, "X----x---x--X----x---X--", 90}, // 241
    {"Dotted Phrase", Genre::Ballad, 4, "x-----x-----X---", 4, "X---x-----x-----", 90}, // 242
    {"Dotted Phrase (Long B)", Genre::Ballad, 4, "x-----x-----X---", 4, "x-----x-----X---X---x-----x-----", 90}, // 243
    {"Sigh Phrase", Genre::Ballad, 4, "..x-----x-----x-", 4, "..x-----x---X---", 90}, // 244
    {"Sigh Phrase (Short)", Genre::Ballad, 4, "..x-----x-----x-", 4, "..x-----x---X---", 50}, // 245
    {"Gentle Eighths", Genre::Ballad, 4, "x-x-x---x-x-x---", 4, "x-x-x---x-x-X---", 90}, // 246
    {"Gentle Eighths (Legato)", Genre::Ballad, 4, "x-x-x---x-x-x---", 4, "x-x-x---x-x-X---", 100}, // 247
    {"Lift And Land", Genre::Ballad, 4, "x---x---X-------", 4, "x---x---X---X---", 90}, // 248
    {"Lift And Land (Echo)", Genre::Ballad, 4, "x---x---X-------", 4, "....x---x---X---", 90}, // 249
    {"Lift And Land (Thin)", Genre::Ballad, 4, "x---x---X-------", 4, "x-------X-------", 90}, // 250
    {"Tender Quarters", Genre::Ballad, 4, "x---x---x-------", 4, "x---x---x---X---", 90}, // 251
    {"Tender Quarters (Thin)", Genre::Ballad, 4, "x---x---x-------", 4, "x-------x-------", 90}, // 252
    {"Tender Quarters (Long B)", Genre::Ballad, 4, "x---x---x-------", 4, "x---x---x-------x---x---x---X---", 90}, // 253
    {"Long Song Line", Genre::Ballad, 2, "X-----x-x-------X-----x-X-------", 2, "..X-----x-x-------X-----x-X-----", 90}, // 254
    {"Long Song Line (Short)", Genre::Ballad, 2, "X-----x-x-------X-----x-X-------", 2, "..X-----x-x-------X-----x-X-----", 50}, // 255
    {"Slow Triplets", Genre::Ballad, 3, "X---x-x-----", 3, "X---x-x--X--", 90}, // 256
    {"Slow Triplets (Short)", Genre::Ballad, 3, "X---x-x-----", 3, "X---x-x--X--", 50}, // 257
    {"Held Answer", Genre::Ballad, 4, "x-------X------x", 4, "x-------X---X---", 90}, // 258
    {"Held Answer (Legato)", Genre::Ballad, 4, "x-------X------x", 4, "x-------X---X---", 100}, // 259

    // UK Garage
    {"2-Step Skip", Genre::UkGarage, 4, "x---..x-..x-x...", 4, "x---..x-..x-X---", 90}, // 260
    {"2-Step Skip (Echo)", Genre::UkGarage, 4, "x---..x-..x-x...", 4, "....x---..x-..x-", 90}, // 261
    {"2-Step Skip (Long B)", Genre::UkGarage, 4, "x---..x-..x-x...", 4, "x---..x-..x-x...x---..x-..x-X---", 90}, // 262
    {"Garage Shuffle", Genre::UkGarage, 4, "x-.x--x.x-.x--x.", 4, "x-.x--x.x-.xX---", 90}, // 263
    {"Garage Shuffle (Long B)", Genre::UkGarage, 4, "x-.x--x.x-.x--x.", 4, "x-.x--x.x-.x--x.x-.x--x.x-.xX---", 90}, // 264
    {"Garage Shuffle (Short)", Genre::UkGarage, 4, "x-.x--x.x-.x--x.", 4, "x-.x--x.x-.xX---", 50}, // 265
    {"Skippy Hook", Genre::UkGarage, 4, ".x-.x--x..x-....", 4, ".x-.x--x..x-X---", 90}, // 266
    {"Skippy Hook (Long B)", Genre::UkGarage, 4, ".x-.x--x..x-....", 4, ".x-.x--x..x-.....x-.x--x..x-X---", 90}, // 267
    {"Bass Answer", Genre::UkGarage, 4, "x---..x....x..x.", 4, "x---..x....xX---", 90}, // 268
    {"Bass Answer (Short)", Genre::UkGarage, 4, "x---..x....x..x.", 4, "x---..x....xX---", 50}, // 269
    {"Garage Chords Line", Genre::UkGarage, 4, "..x-..x-x---..x-", 4, "..x-..x-x---X---", 90}, // 270
    {"Garage Chords Line (Legato)", Genre::UkGarage, 4, "..x-..x-x---..x-", 4, "..x-..x-x---X---", 100}, // 271
    {"Dub Sync", Genre::UkGarage, 4, "x--x..x.x---..x.", 4, "x--x..x.x---X---", 90}, // 272
    {"Dub Sync (Echo)", Genre::UkGarage, 4, "x--x..x.x---..x.", 4, "....x--x..x.x---", 90}, // 273
    {"Dub Sync (Long B)", Genre::UkGarage, 4, "x--x..x.x---..x.", 4, "x--x..x.x---..x.x--x..x.x---X---", 90}, // 274
    {"Rolling 2 Step", Genre::UkGarage, 4, "x-.x-.x.x-.x-.x.", 4, "x-.x-.x.x-.xX---", 90}, // 275
    {"Rolling 2 Step (Long B)", Genre::UkGarage, 4, "x-.x-.x.x-.x-.x.", 4, "x-.x-.x.x-.x-.x.x-.x-.x.x-.xX---", 90}, // 276
    {"Rolling 2 Step (Short)", Genre::UkGarage, 4, "x-.x-.x.x-.x-.x.", 4, "x-.x-.x.x-.xX---", 50}, // 277
    {"Long Garage Line", Genre::UkGarage, 2, "x-..x---..x---..x-..x---..x---..", 2, "x-..x---..x---..x-..x---X-------", 90}, // 278
    {"Long Garage Line (Short)", Genre::UkGarage, 2, "x-..x---..x---..x-..x---..x---..", 2, "x-..x---..x---..x-..x---X-------", 50}, // 279

    // Dubstep
    {"Wub Stab", Genre::Dubstep, 4, "X-------..x.....", 4, "X-------..x.X---", 90}, // 280
    {"Wub Stab (Echo)", Genre::Dubstep, 4, "X-------..x.....", 4, "....X-------..x.", 90}, // 281
    {"Wub Stab (Thin)", Genre::Dubstep, 4, "X-------..x.....", 4, "X-------........", 90}, // 282
    {"Half Time Phrase", Genre::Dubstep, 4, "X-------x---x---", 4, "X-------x---X---", 90}, // 283
    {"Half Time Phrase (Thin)", Genre::Dubstep, 4, "X-------x---x---", 4, "X-------x-------", 90}, // 284
    {"Half Time Phrase (Long B)", Genre::Dubstep, 4, "X-------x---x---", 4, "X-------x---x---X-------x---X---", 90}, // 285
    {"Growl Triplets", Genre::Dubstep, 3, "X--x--X--x-x", 3, "X--x--X--X--", 90}, // 286
    {"Growl Triplets (Long B)", Genre::Dubstep, 3, "X--x--X--x-x", 3, "X--x--X--x-xX--x--X--X--", 90}, // 287
    {"Drop Rhythm", Genre::Dubstep, 4, "X--x--x.....x-..", 4, "X--x--x.....X---", 90}, // 288
    {"Drop Rhythm (Short)", Genre::Dubstep, 4, "X--x--x.....x-..", 4, "X--x--x.....X---", 50}, // 289
    {"Minor Bass Lead", Genre::Dubstep, 4, "x---x-------..x-", 4, "x---x-------X---", 90}, // 290
    {"Minor Bass Lead (Legato)", Genre::Dubstep, 4, "x---x-------..x-", 4, "x---x-------X---", 100}, // 291
    {"Riser", Genre::Dubstep, 4, "x---x---x-x-xxxx", 4, "x---x---x-x-X---", 90}, // 292
    {"Riser (Echo)", Genre::Dubstep, 4, "x---x---x-x-xxxx", 4, "....x---x---x-x-", 90}, // 293
    {"Riser (Thin)", Genre::Dubstep, 4, "x---x---x-x-xxxx", 4, "x---x---x---x---", 90}, // 294
    {"Heavy Pair", Genre::Dubstep, 4, "X-----X---------", 4, "X-----X-----X---", 90}, // 295
    {"Heavy Pair (Long B)", Genre::Dubstep, 4, "X-----X---------", 4, "X-----X---------X-----X-----X---", 90}, // 296
    {"Heavy Pair (Short)", Genre::Dubstep, 4, "X-----X---------", 4, "X-----X-----X---", 50}, // 297
    {"Long Drop", Genre::Dubstep, 2, "X-----------x---X-----------x-x-", 2, "X-----------x---X-------X-------", 90}, // 298
    {"Long Drop (Short)", Genre::Dubstep, 2, "X-----------x---X-----------x-x-", 2, "X-----------x---X-------X-------", 50}, // 299
}};

} // namespace qv::gen
