/*
 * Tests the arp and bass quick rows, which are rows of combo boxes showing a few fields of
 * ArpQuick or BassQuick values. setValues selects the matching item in each list, or shows "Other
 * (panel)" when none fits, and never calls onChange. A user pick calls onChange with the field
 * picked and every field read back from the lists, where Auto and Other read as empty values.
 * Further tests cover enablement, the caption and list layout, and the painted panel.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/QuickRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qv::ui {
namespace {

using test::argbAt;
using Rect = juce::Rectangle<int>;
using gen::ArpDirection;
using gen::ArpRate;
using gen::BassStyle;
using gen::RateModifier;

// A list item as id and text, comparable and printable, so gtest failures show both.
struct Item {
    int id;
    juce::String text;
    bool operator==(const Item&) const = default;
};

// Reads items in list order, so the expected vectors check the ids, the texts and their order.
std::vector<Item> itemsOf(const juce::ComboBox& list)
{
    std::vector<Item> items;
    for (int i = 0; i < list.getNumItems(); ++i)
        items.push_back({list.getItemId(i), list.getItemText(i)});
    return items;
}

// gtest finds this overload in the same namespace and uses it to print Item values in failure
// messages.
void PrintTo(const Item& item, std::ostream* os)
{
    *os << item.id << ":" << item.text.toStdString();
}

// What a list shows: its selected id and its text.
struct Shown {
    int id;
    juce::String text;
    bool operator==(const Shown&) const = default;
};

// A selected id of 0 means nothing is selected; the text then comes from what was set directly.
Shown shownBy(const juce::ComboBox& list)
{
    return {list.getSelectedId(), list.getText()};
}

void PrintTo(const Shown& shown, std::ostream* os)
{
    *os << shown.id << " \"" << shown.text.toStdString() << "\"";
}

// What a list shows when setValues finds no matching item: no selected id and this text.
const Shown kOther{0, "Other (panel)"};

// A user's pick, reported as the framework reports a pick from the list's menu
// (there asynchronously, here at once).
void pick(juce::ComboBox& list, int id)
{
    // A synchronous notification runs the row's listener before returning, so reports can be
    // checked at once.
    list.setSelectedId(id, juce::sendNotificationSync);
}

TEST(QuickRows, ArpRowListsTooltipsAndStartingState)
{
    ArpQuickRow row;
    EXPECT_EQ(itemsOf(row.directionList),
              (std::vector<Item>{{1, "Auto"}, {2, "Up"}, {3, "Down"}, {4, "Up/Down"}, {5, "Random"}}));
    EXPECT_EQ(itemsOf(row.rateList), (std::vector<Item>{{1, "Auto"}, {2, "1/8"}, {3, "1/16"}, {4, "1/32"}}));
    EXPECT_EQ(itemsOf(row.octavesList), (std::vector<Item>{{1, "Auto"}, {2, "1"}, {3, "2"}, {4, "3"}}));
    EXPECT_EQ(itemsOf(row.gateList),
              (std::vector<Item>{{1, "Auto"}, {2, "Short"}, {3, "Medium"}, {4, "Long"}}));

    EXPECT_EQ(row.directionList.getTooltip(), "Order in which the chord notes are played. Auto picks freely from "
                                              "the whole library. More orders in the Arp settings panel.");
    EXPECT_EQ(row.rateList.getTooltip(), "Speed of the arpeggio (note value of one step). Auto picks freely from "
                                         "the whole library. Triplets in the Arp settings panel.");
    EXPECT_EQ(row.octavesList.getTooltip(),
              "How many octaves the arpeggio climbs through. Auto picks freely from the whole library.");
    EXPECT_EQ(row.gateList.getTooltip(), "Note length: short 60 %, medium 80 %, long 100 % of the step. Auto picks "
                                         "freely from the whole library.");

    // The four lists are the row's only children, in this order, unnamed, and each starts on id 1,
    // Auto.
    const juce::ComboBox* lists[] = {&row.directionList, &row.rateList, &row.octavesList, &row.gateList};
    ASSERT_EQ(row.getNumChildComponents(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(row.getChildComponent(i), lists[i]);
        EXPECT_TRUE(lists[i]->isVisible());
        EXPECT_TRUE(lists[i]->getName().isEmpty());
        EXPECT_EQ(shownBy(*lists[i]), (Shown{1, "Auto"}));
    }
}

TEST(QuickRows, BassRowListsTooltipsAndStartingState)
{
    BassQuickRow row;
    EXPECT_EQ(itemsOf(row.styleList),
              (std::vector<Item>{{1, "Auto"},
                                 {2, "Root"},
                                 {3, "Root + Octave"},
                                 {4, "Offbeat house"},
                                 {5, "Rolling 1/16"},
                                 {6, "Walking"},
                                 {7, "Syncopated funk"},
                                 {8, "808 Sub"},
                                 {9, "Pedal / Drone"},
                                 {10, "Arp bass"},
                                 {11, "Reese"},
                                 {12, "Pop (root-fifth)"}}));
    // The octave list has no Auto item and starts on Mid.
    EXPECT_EQ(itemsOf(row.octaveList), (std::vector<Item>{{1, "Low"}, {2, "Mid"}}));
    EXPECT_EQ(row.styleList.getTooltip(),
              "Bass pattern family. Auto picks freely from the whole library. A hand pick turns Smart pattern off.");
    EXPECT_EQ(row.octaveList.getTooltip(), "Register of the bass: Low = one octave down, Mid = default. Other "
                                           "octaves in the Bass settings panel.");
    ASSERT_EQ(row.getNumChildComponents(), 2);
    EXPECT_EQ(row.getChildComponent(0), &row.styleList);
    EXPECT_EQ(row.getChildComponent(1), &row.octaveList);
    EXPECT_EQ(shownBy(row.styleList), (Shown{1, "Auto"}));
    EXPECT_EQ(shownBy(row.octaveList), (Shown{2, "Mid"}));
}

TEST(QuickRows, ArpSetValuesPicksTheMatchingItemOrShowsOther)
{
    ArpQuickRow row;
    int reports = 0;
    row.onChange = [&](ArpQuickField, const ArpQuick&) { ++reports; };

    struct Case {
        const char* name;
        ArpQuick values;
        Shown direction, rate, octaves, gate;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ArpRate r8{8, RateModifier::None}, r16{16, RateModifier::None}, r32{32, RateModifier::None};
    // Gate matches 60, 80 and 100 once rounded to a whole number: 80.4, 59.51 and 100.49 match,
    // while 80.5 becomes 81 and shows Other. 0 and NaN show Other; -1 shows Auto. Octaves 1 to 3
    // match, 0 and -3 show Auto, and 4 shows Other. Converge, Pattern, triplets and 1/64 have no
    // item and show Other.
    const Case cases[] = {
        {"all set", {ArpDirection::UpDown, r16, 2, 80.0}, {4, "Up/Down"}, {3, "1/16"}, {3, "2"}, {3, "Medium"}},
        {"converge", {ArpDirection::Converge, r8, 3, 60.0}, kOther, {2, "1/8"}, {4, "3"}, {2, "Short"}},
        {"gate 80.4", {ArpDirection::Random, r32, 1, 80.4}, {5, "Random"}, {4, "1/32"}, {2, "1"}, {3, "Medium"}},
        {"gate 80.5", {ArpDirection::Up, r16, 1, 80.5}, {2, "Up"}, {3, "1/16"}, {2, "1"}, kOther},
        {"gate 59.51", {ArpDirection::Down, {}, 0, 59.51}, {3, "Down"}, {1, "Auto"}, {1, "Auto"},
         {2, "Short"}},
        {"gate 100.49", {{}, {}, -3, 100.49}, {1, "Auto"}, {1, "Auto"}, {1, "Auto"}, {4, "Long"}},
        {"all auto", {}, {1, "Auto"}, {1, "Auto"}, {1, "Auto"}, {1, "Auto"}},
        {"triplet 1/16", {{}, ArpRate{16, RateModifier::Triplet}, 4, -1.0}, {1, "Auto"}, kOther, kOther,
         {1, "Auto"}},
        {"1/64, gate 0", {ArpDirection::Pattern, ArpRate{64, RateModifier::None}, 2, 0.0}, kOther, kOther,
         {3, "2"}, kOther},
        {"gate NaN", {{}, {}, 0, nan}, {1, "Auto"}, {1, "Auto"}, {1, "Auto"}, kOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row.setValues(c.values);
        EXPECT_EQ(shownBy(row.directionList), c.direction);
        EXPECT_EQ(shownBy(row.rateList), c.rate);
        EXPECT_EQ(shownBy(row.octavesList), c.octaves);
        EXPECT_EQ(shownBy(row.gateList), c.gate);
    }
    // setValues never reports.
    EXPECT_EQ(reports, 0);
}

TEST(QuickRows, BassSetValuesPicksTheMatchingItemOrShowsOther)
{
    BassQuickRow row;
    int reports = 0;
    row.onChange = [&](BassQuickField, const BassQuick&) { ++reports; };

    struct Case {
        BassQuick values;
        Shown style, octave;
    };
    // Octave -1 shows Low and 0 shows Mid; 1, -2 and 2 show Other. Style code 11, past the table,
    // shows Other.
    const Case cases[] = {
        {{BassStyle::Root, -1}, {2, "Root"}, {1, "Low"}},
        {{BassStyle::PopRootFifth, 0}, {12, "Pop (root-fifth)"}, {2, "Mid"}},
        {{BassStyle::Walking, 1}, {6, "Walking"}, kOther},
        {{{}, -2}, {1, "Auto"}, kOther},
        {{static_cast<BassStyle>(11), 2}, kOther, kOther}, // a code past the style table
        {{}, {1, "Auto"}, {2, "Mid"}},
    };
    for (const Case& c : cases) {
        // The trace uses the octave, which differs in every case.
        SCOPED_TRACE(testing::PrintToString(c.values.octave));
        row.setValues(c.values);
        EXPECT_EQ(shownBy(row.styleList), c.style);
        EXPECT_EQ(shownBy(row.octaveList), c.octave);
    }
    EXPECT_EQ(reports, 0);
}

TEST(QuickRows, ArpPicksReportTheFieldAndEveryListsValue)
{
    ArpQuickRow row;
    std::vector<std::pair<ArpQuickField, ArpQuick>> reports;
    row.onChange = [&](ArpQuickField field, const ArpQuick& values) { reports.emplace_back(field, values); };

    // Direction shows "Other (panel)": picking "Long" reports the gate with an empty direction.
    row.setValues({ArpDirection::Converge, ArpRate{32, RateModifier::None}, 3, 80.0});
    // Reading back: the direction showing Other becomes empty, gate id 4 becomes 100.0, and the
    // other lists keep their values.
    pick(row.gateList, 4);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, ArpQuickField::Gate);
    EXPECT_EQ(reports[0].second, (ArpQuick{{}, ArpRate{32, RateModifier::None}, 3, 100.0}));

    // Octaves 5 and a triplet rate both show Other, and gate 60 shows Short.
    row.setValues({ArpDirection::Up, ArpRate{16, RateModifier::Triplet}, 5, 60.0});
    pick(row.directionList, 5);
    pick(row.rateList, 2);
    pick(row.octavesList, 1);
    pick(row.gateList, 1);
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[1].first, ArpQuickField::Direction);
    // Rate and octaves read as empty and 0 because their lists show Other; Short reads back as
    // 60.0.
    EXPECT_EQ(reports[1].second, (ArpQuick{ArpDirection::Random, {}, 0, 60.0}));
    EXPECT_EQ(reports[2].first, ArpQuickField::Rate);
    EXPECT_EQ(reports[2].second, (ArpQuick{ArpDirection::Random, ArpRate{8, RateModifier::None}, 0, 60.0}));
    EXPECT_EQ(reports[3].first, ArpQuickField::Octaves);
    EXPECT_EQ(reports[3].second, (ArpQuick{ArpDirection::Random, ArpRate{8, RateModifier::None}, 0, 60.0}));
    EXPECT_EQ(reports[4].first, ArpQuickField::Gate);
    // Gate id 1, Auto, reads as -1.0.
    EXPECT_EQ(reports[4].second, (ArpQuick{ArpDirection::Random, ArpRate{8, RateModifier::None}, 0, -1.0}));

    // The framework's own pick arrives asynchronously and is reported then.
    pick(row.octavesList, 3);
    // Without a notification argument the change is sent asynchronously, so it is reported only
    // once flushMessages delivers it. Id 4 is "3", which reads back as octaves 3.
    row.octavesList.setSelectedId(4);
    test::flushMessages();
    ASSERT_EQ(reports.size(), 7u);
    EXPECT_EQ(reports[6].first, ArpQuickField::Octaves);
    EXPECT_EQ(reports[6].second.octaves, 3);

    // Without a listener a pick goes nowhere.
    row.onChange = nullptr;
    pick(row.directionList, 2);
    EXPECT_EQ(reports.size(), 7u);
}

TEST(QuickRows, BassPicksReportTheFieldAndBothValues)
{
    BassQuickRow row;
    std::vector<std::pair<BassQuickField, BassQuick>> reports;
    row.onChange = [&](BassQuickField field, const BassQuick& values) { reports.emplace_back(field, values); };

    // Octave 1 shows "Other (panel)", which a style pick reads as Low.
    row.setValues({BassStyle::Reese, 1});
    // Style id 7 is SyncopatedFunk and the octave showing Other reads as -1 (Low). Octave id 2
    // then gives 0, and style id 1 reads back as the empty Auto style.
    pick(row.styleList, 7);
    pick(row.octaveList, 2);
    pick(row.styleList, 1);
    pick(row.octaveList, 1);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0], std::make_pair(BassQuickField::Style, BassQuick{BassStyle::SyncopatedFunk, -1}));
    EXPECT_EQ(reports[1], std::make_pair(BassQuickField::Octave, BassQuick{BassStyle::SyncopatedFunk, 0}));
    EXPECT_EQ(reports[2], std::make_pair(BassQuickField::Style, BassQuick{{}, 0}));
    EXPECT_EQ(reports[3], std::make_pair(BassQuickField::Octave, BassQuick{{}, -1}));

    row.onChange = nullptr;
    pick(row.styleList, 3);
    EXPECT_EQ(reports.size(), 4u);
}

TEST(QuickRows, ControlsEnabledFollowsTheFlag)
{
    ArpQuickRow arp;
    BassQuickRow bass;
    for (const bool enabled : {false, true}) {
        arp.setControlsEnabled(enabled);
        bass.setControlsEnabled(enabled);
        for (const juce::ComboBox* list :
             {&arp.directionList, &arp.rateList, &arp.octavesList, &arp.gateList, &bass.styleList, &bass.octaveList})
            EXPECT_EQ(list->isEnabled(), enabled);
    }
}

TEST(QuickRows, LayoutPlacesCaptionsThenLists)
{
    ArpQuickRow arp;
    // Arp captions are 64 px wide from x 11, and each list follows its caption. The direction list
    // starts at 11 + 64 = 75; the next caption at 75 + 120 + 8 = 203; then 267 + 80 + 8 = 355;
    // then 419 + 80 + 8 = 507. Lists sit at y (40 - 24) / 2 = 8.
    arp.setSize(900, 40);
    EXPECT_EQ(arp.directionList.getBounds(), Rect(75, 8, 120, 24));
    EXPECT_EQ(arp.rateList.getBounds(), Rect(267, 8, 80, 24));
    EXPECT_EQ(arp.octavesList.getBounds(), Rect(419, 8, 80, 24));
    EXPECT_EQ(arp.gateList.getBounds(), Rect(571, 8, 100, 24));
    ASSERT_EQ(arp.labels.size(), 4u);
    const char* arpCaptions[] = {"Direction", "Rate", "Octaves", "Gate"};
    const int arpCaptionX[] = {11, 203, 355, 507};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(arp.labels[i].text, arpCaptions[i]);
        EXPECT_EQ(arp.labels[i].area, Rect(arpCaptionX[i], 0, 64, 40));
    }

    BassQuickRow bass;
    // Bass captions are 58 px wide: 11 + 58 = 69, 69 + 130 + 8 = 207, 207 + 58 = 265. Lists sit at
    // y (34 - 24) / 2 = 5.
    bass.setSize(500, 34);
    EXPECT_EQ(bass.styleList.getBounds(), Rect(69, 5, 130, 24));
    EXPECT_EQ(bass.octaveList.getBounds(), Rect(265, 5, 80, 24));
    ASSERT_EQ(bass.labels.size(), 2u);
    EXPECT_EQ(bass.labels[0].text, "Style");
    EXPECT_EQ(bass.labels[0].area, Rect(11, 0, 58, 34));
    EXPECT_EQ(bass.labels[1].text, "Octave");
    EXPECT_EQ(bass.labels[1].area, Rect(207, 0, 58, 34));

    // A tall row centres the lists; a short one lets them stick out (the captions are rebuilt).
    arp.setSize(900, 700);
    // (700 - 24) / 2 = 338.
    EXPECT_EQ(arp.gateList.getY(), 338);
    arp.setSize(900, 19);
    // (19 - 24) / 2 = -2.5 truncates to -2.
    EXPECT_EQ(arp.directionList.getY(), -2);
    EXPECT_EQ(arp.labels.size(), 4u);
    // Caption areas take the full new height of 19.
    EXPECT_EQ(arp.labels[3].area, Rect(507, 0, 64, 19));
}

class QuickRowPaint : public test::UiFontsTest {};

TEST_F(QuickRowPaint, PanelStripeBottomLineAndCaptions)
{
    ArpQuickRow arp;
    arp.setSize(800, 34);
    const auto image = test::paintImage(800, 34, [&](juce::Graphics& g) { arp.paint(g); });
    // The accent stripe covers columns 0 to 2, and the panel colour starts at column 3.
    EXPECT_EQ(argbAt(image, 0, 10), 0xFF4FD1A5u); // the arp's stripe
    EXPECT_EQ(argbAt(image, 2, 30), 0xFF4FD1A5u);
    EXPECT_EQ(argbAt(image, 3, 10), 0xFF24242Eu);
    // For a 34 px row the bottom line is on row 32, with panel colour on row 31.
    EXPECT_EQ(argbAt(image, 790, 32), 0xFF30303Cu); // bottom line
    EXPECT_EQ(argbAt(image, 790, 31), 0xFF24242Eu);
    for (const auto& label : arp.labels) {
        SCOPED_TRACE(label.text);
        // The caption's pixels: those inside its area that are not the panel.
        Rect ink;
        std::uint32_t brightest = 0;
        // Rows from 32 down are skipped, so the bottom line is not taken for caption ink.
        for (int y = 0; y < 32; ++y)
            for (int x = label.area.getX(); x < label.area.getRight(); ++x)
                if (const auto argb = argbAt(image, x, y); argb != 0xFF24242Eu) {
                    ink = ink.isEmpty() ? Rect(x, y, 1, 1) : ink.getUnion(Rect(x, y, 1, 1));
                    // Brightness is compared on the low byte, the blue channel, alone.
                    if ((argb & 0xFFu) > (brightest & 0xFFu))
                        brightest = argb;
                }
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_LE(ink.getX(), label.area.getX() + 2); // left-aligned
        // 17 is half of the row's 34 px height.
        EXPECT_NEAR(ink.getCentreY(), 17, 3);         // centred vertically
        // A tolerance of 12 lets the brightest caption pixel differ slightly from the text colour.
        EXPECT_TRUE(test::argbNear(brightest, 0xFFEFEDF5u, 12));
    }

    BassQuickRow bass;
    bass.setSize(400, 30);
    const auto bassImage = test::paintImage(400, 30, [&](juce::Graphics& g) { bass.paint(g); });
    // The bass row's stripe uses the bass accent, and its bottom line is on row 28 of 30.
    EXPECT_EQ(argbAt(bassImage, 1, 5), 0xFFFF6F95u);
    EXPECT_EQ(argbAt(bassImage, 300, 28), 0xFF30303Cu);
}

} // namespace
} // namespace qv::ui
