/*
 * Checks the path of a publish rule from typed text to the stored row. NormalizeRuleText turns the
 * text into sorted numbers, each followed by a space, or gives a refusal; ReadRuleValues reads
 * that form back as integers. PublishRuleEditor keeps a working copy of the minute and second
 * rules and changes the current rules only when both pass. The fixture then saves them, so a
 * refusal must leave the current rules and the table as they were.
 */
#include "schedule/NormalizeRuleText.h"
#include "schedule/PublishRuleEditor.h"
#include "schedule/RuleValues.h"
#include "store/ScheduleSettingsTable.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

// The working text before each case; a refusal that must not touch it is recognised by this value
// still being there.
constexpr const char* kBefore = "7 ";

struct NormalizeCase {
    RuleKind kind;
    const char* typed;
    const char* working; // the working text afterwards
    // Left empty when the typed text is accepted.
    std::string_view refusal = {};
};

TEST(NormalizeRuleText, StoredFormsAndRefusals) {
    const auto M = RuleKind::Minute;
    const auto S = RuleKind::Second;
    // The cases hold string views into these three messages, so the strings need names that
    // outlive the table; a view of a temporary would dangle.
    const std::string coveredFour = CoveredMinutesMessage("10 20 35 45");
    const std::string coveredOne = CoveredMinutesMessage("12");
    const std::string coveredThirty = CoveredMinutesMessage("30");
    // A one-digit minute stands for that minute in every ten: 5 means 05, 15 ... 55. So "15 25"
    // passes, while adding 5 would cover both and be refused. Seconds have no such rule, and "30 0
    // 15" is fine there. Repeats are dropped by their text, not their value: "5 5" becomes "5 ",
    // but "5 05" becomes "5 5 ".
    const NormalizeCase cases[] = {
        {M, "30 1 15", "1 15 30 "},
        {M, "30 0 15", "0 15 30 ", coveredThirty},
        {M, "15 25", "15 25 "},
        {S, "30 0 15", "0 15 30 "},
        {M, "", "0 "},
        {S, "", "0 "},
        {M, "   ", "0 "},
        {M, "  45   3 ", "3 45 "},
        {M, "5 5", "5 "},
        {M, "5 05", "5 5 "},
        {S, "5 05", "5 5 "},
        {S, "0 10 20 35 45 5", "0 5 10 20 35 45 "},
        // a two-digit minute that a one-digit one stands for is named, never dropped
        {M, "0 10 20 35 45 5", "0 5 10 20 35 45 ", coveredFour},
        {M, "12 2", "2 12 ", coveredOne},
        {M, "007", "7 "},
        {M, "59", "59 "},
        {S, "59", "59 "},
        // a value out of range leaves the spaces collapsed and one appended
        {M, "60", "60 ", kMinuteRangeMessage},
        {M, "99", "99 ", kMinuteRangeMessage},
        {S, "60", "60 ", kSecondRangeMessage},
        {M, "  5   123456789012345678901234 ", "5 123456789012345678901234 ", kMinuteRangeMessage},
        // any other character leaves the working text as it was
        {M, "-5", kBefore, kRuleCharacterMessage},
        {S, "1a", kBefore, kRuleCharacterMessage},
        {M, "1,2", kBefore, kRuleCharacterMessage},
        {M, "1\t2", kBefore, kRuleCharacterMessage},
        {S, "１", "1 "}, // full-width digits and spaces as a Chinese input method types them
        {M, "１０　４０", "10 40 "},
        {M, "６０", "60 ", kMinuteRangeMessage},
        {S, "１ａ", kBefore, kRuleCharacterMessage},
    };
    for (const auto& c : cases) {
        std::string working = kBefore;
        const auto refusal = NormalizeRuleText(c.typed, c.kind, working);
        const auto expected = c.refusal.empty() ? std::nullopt : std::optional<std::string>(c.refusal);
        EXPECT_EQ(refusal, expected) << '"' << c.typed << '"';
        EXPECT_EQ(working, c.working) << '"' << c.typed << '"';
    }
}

TEST(ReadRuleValues, TakesEveryTokenFollowedByASpace) {
    // The space ends a token, so the 15 of "0 15" is not read, and a lone space ends an empty
    // token that reads as 0. Normalised rules end in a space and so lose nothing.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"0 15 45 ", {0, 15, 45}}, {"", {}}, {"0 15", {0}}, {" ", {0}}, {"5 5 ", {5, 5}},
    };
    for (const auto& [text, values] : cases) {
        EXPECT_EQ(ReadRuleValues(text), values) << '"' << text << '"';
    }
}

// The editor as the rules dialog and "vemto-cli rules set" use it: confirmed rules are saved.
class PublishRuleEditorTest : public testing::Test {
protected:
    std::optional<PublishRuleEditor::Refusal> confirm(std::string_view minute, std::string_view second) {
        // On success the editor writes the normalised rules into current, and that is what gets
        // saved, not the typed text.
        auto refusal = editor.confirm(minute, second, current);
        if (!refusal) {
            ScheduleSettingsTable(db.store()).savePublishRules(current);
        }
        return refusal;
    }
    std::vector<std::pair<std::string, std::string>> storedRules() {
        std::vector<std::pair<std::string, std::string>> stored;
        // Reads every row rather than the first, so a row left over from an earlier save would be
        // noticed.
        for (const auto row : db.store().query("SELECT adv_minute, adv_second FROM tbl_advset")) {
            stored.emplace_back(row.text("adv_minute"), row.text("adv_second"));
        }
        return stored;
    }

    test::TestDatabase db;
    PublishRules current;
    PublishRuleEditor editor;
};

TEST_F(PublishRuleEditorTest, ConfirmedRulesBecomeCurrentAndReplaceTheStoredRow) {
    editor.show(current);
    EXPECT_EQ(editor.working().minuteRule, "");
    ASSERT_FALSE(confirm("30 1 15", "30 0 15"));
    // An empty second rule is accepted and becomes "0 ". This second confirm must replace the row
    // of the first, not add one.
    ASSERT_FALSE(confirm("5", ""));

    EXPECT_EQ(current.minuteRule, "5 ");
    EXPECT_EQ(current.secondRule, "0 ");
    EXPECT_EQ(editor.working().minuteRule, "5 ");
    EXPECT_EQ(storedRules(), (std::vector<std::pair<std::string, std::string>>{{"5 ", "0 "}}));
}

TEST_F(PublishRuleEditorTest, RefusalNamesTheRuleAndSavesNothing) {
    current = {"10 ", "20 "};
    editor.show(current);

    // The minute rule is refused for its character, so its working text stays at the "10 " that
    // show put there.
    auto refusal = confirm("x", "0");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->rule, RuleKind::Minute);
    EXPECT_EQ(refusal->message, kRuleCharacterMessage);
    EXPECT_EQ(editor.working().minuteRule, "10 ");

    // 1 stands for 01, 11 ... 51, which leaves 30 uncovered, so the minute rule passes and only
    // the second rule is refused. A value out of range, unlike a bad character, does replace the
    // working text.
    refusal = confirm("30 1", "75");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->rule, RuleKind::Second);
    EXPECT_EQ(refusal->message, kSecondRangeMessage);
    EXPECT_EQ(editor.working().minuteRule, "1 30 ") << "the minute rule that passed stays normalised";
    EXPECT_EQ(editor.working().secondRule, "75 ");

    EXPECT_EQ(current.minuteRule, "10 ");
    EXPECT_EQ(current.secondRule, "20 ");
    EXPECT_TRUE(storedRules().empty());
}

} // namespace
} // namespace vemto
