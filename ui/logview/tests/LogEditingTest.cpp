// Typing, deleting and pasting in the log, checked as tables and against a plain string on random edits.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "LogDocument.h"
#include "RandomLog.h"
#include "RowName.h"

namespace {

// Breaks go between lines and not after the last one. A log without lines and a log of one empty
// line both give an empty string, so tests that must tell them apart look at the line count too.
std::string JoinedText(const LogDocument& document)
{
    std::string text;
    for (std::size_t line = 0; line < document.Lines().Count(); ++line) {
        if (line > 0)
            text += '\n';
        text.append(document.Lines().Line(line));
    }
    return text;
}

std::vector<std::string> LinesOf(const LogDocument& document)
{
    std::vector<std::string> lines;
    for (std::size_t line = 0; line < document.Lines().Count(); ++line)
        lines.emplace_back(document.Lines().Line(line));
    return lines;
}

// The selection is given in positions of the whole text, where a line break counts as one. An
// empty `after` means a log with no lines at all, which differs from one empty line.
struct EditCase {
    const char* name;
    std::vector<std::string> lines;
    std::uint64_t selStart;
    std::uint64_t selLength;
    std::function<void(LogDocument&)> edit;
    std::vector<std::string> after;
    std::uint64_t caret;
};

// The case's name alone, so that test names stay short in listings.
void Type(LogDocument& document, const char* text) { document.InsertText(text); }

class LogEditingTest : public testing::TestWithParam<EditCase> {};

TEST_P(LogEditingTest, EditsLinesAndPlacesTheCaret)
{
    LogDocument document;
    // At three columns a line such as "abcd" wraps, so the edits run on wrapped lines, and the
    // expected lines show that a wrap adds nothing to the text.
    document.SetWidth(3);
    for (const std::string& line : GetParam().lines)
        document.Add(line);
    document.SetSelection(GetParam().selStart, GetParam().selLength);
    GetParam().edit(document);
    EXPECT_EQ(LinesOf(document), GetParam().after);
    EXPECT_EQ(document.Caret(), GetParam().caret);
    // Anchor and caret coincide after an edit, so no selection is left behind.
    EXPECT_EQ(document.Anchor(), GetParam().caret);
    EXPECT_EQ(document.TextLength(), JoinedText(document).size());
}

// Both keys delete the selection if there is one. Otherwise one takes the character before the
// caret and the other the character after it, where a line break counts as a character and its
// removal joins two lines.
const auto BackspaceKey = [](LogDocument& document) { document.DeleteBackward(); };
const auto DeleteKey = [](LogDocument& document) { document.DeleteForward(); };

// Positions run over the joined text. In TypeOverASelection, [1, 6) of "abcd\nef" is "bcd", the
// break and "e", which leaves "a" and "f" around the "Z". In PasteSeveralLines the caret goes from
// 2 past the five characters of "1\n2\n3" to 7. In DeleteASelectionOverLines, [2, 10) runs from
// "c" to "h", so "ab" and "i" join into one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogEditingTest,
    testing::Values(
        EditCase{"TypeInsideALine", {"abcd", "ef"}, 2, 0, [](LogDocument& d) { Type(d, "XY"); }, {"abXYcd", "ef"}, 4},
        EditCase{"TypeAtTheEnd", {"abcd", "ef"}, 7, 0, [](LogDocument& d) { Type(d, "g"); }, {"abcd", "efg"}, 8},
        EditCase{"TypeAtALineEnd", {"abcd", "ef"}, 4, 0, [](LogDocument& d) { Type(d, "!"); }, {"abcd!", "ef"}, 5},
        EditCase{"TypeIntoAnEmptyLog", {}, 0, 0, [](LogDocument& d) { Type(d, "hi"); }, {"hi"}, 2},
        EditCase{"TypeOverASelection", {"abcd", "ef"}, 1, 5, [](LogDocument& d) { Type(d, "Z"); }, {"aZf"}, 2},
        EditCase{"EnterSplitsALine", {"abcd"}, 2, 0, [](LogDocument& d) { Type(d, "\n"); }, {"ab", "cd"}, 3},
        EditCase{"EnterAtTheEnd", {"ab"}, 2, 0, [](LogDocument& d) { Type(d, "\n"); }, {"ab", ""}, 3},
        EditCase{"PasteSeveralLines", {"abcd", "ef"}, 2, 0, [](LogDocument& d) { Type(d, "1\n2\n3"); }, {"ab1", "2", "3cd", "ef"}, 7},
        EditCase{"PasteEndingInALineBreak", {"abcd"}, 4, 0, [](LogDocument& d) { Type(d, "x\n"); }, {"abcdx", ""}, 6},
        EditCase{"BackspaceInsideALine", {"abcd"}, 2, 0, BackspaceKey, {"acd"}, 1},
        EditCase{"BackspaceAtALineStartJoins", {"ab", "cd", "ef"}, 3, 0, BackspaceKey, {"abcd", "ef"}, 2},
        EditCase{"BackspaceAtTheStart", {"ab"}, 0, 0, BackspaceKey, {"ab"}, 0},
        EditCase{"BackspaceTheLastCharacter", {"a"}, 1, 0, BackspaceKey, {}, 0},
        EditCase{"DeleteInsideALine", {"abcd"}, 1, 0, DeleteKey, {"acd"}, 1},
        EditCase{"DeleteAtALineEndJoins", {"ab", "cd", "ef"}, 5, 0, DeleteKey, {"ab", "cdef"}, 5},
        EditCase{"DeleteAtTheEnd", {"ab"}, 2, 0, DeleteKey, {"ab"}, 2},
        EditCase{"DeleteASelectionOverLines", {"abc", "def", "ghi", "jkl"}, 2, 8, DeleteKey, {"abi", "jkl"}, 2},
        EditCase{"DeleteTheWholeLines", {"abc", "def"}, 0, 7, DeleteKey, {}, 0},
        EditCase{"BackspaceASelectionInALine", {"abcdef"}, 1, 3, BackspaceKey, {"aef"}, 1}),
    RowName());

TEST(LogEmptiedTest, AnAddAfterDeletingEverythingStartsTheText)
{
    LogDocument document;
    document.Add("old");
    document.SelectAll();
    document.DeleteForward();
    EXPECT_EQ(document.Lines().Count(), 0u);
    // The emptied log has no lines, so the new one must not be put behind a line break: the text
    // is "new", not "\nnew".
    document.Add("new");
    EXPECT_EQ(JoinedText(document), "new");
}

// Lines long enough to move out of their chunk when they grow, so that the
// space they leave is compacted away several times over.
TEST(LogCompactingTest, GrowingAndErasedLongLinesKeepTheirText)
{
    LogDocument document;
    std::string reference;
    for (int line = 0; line < 40; ++line) {
        // Every line has a length of its own, and neighbours differ in their letter, so text taken
        // from the wrong place shows up in the comparison.
        const std::string text(100000 + line, static_cast<char>('a' + line % 26));
        document.Add(text);
        reference += (line > 0 ? "\n" : "") + text;
    }
    for (int round = 0; round < 3; ++round) {
        // The step is longer than a line, so in the first round no line grows twice: 27 inserts
        // spread over 40 lines. The size is read again on each pass because the reference grows by
        // two with each insert.
        for (std::uint64_t position = 5; position < reference.size(); position += 150000) {
            document.MoveCaret(position, false);
            document.InsertText("<>");
            reference.insert(position, "<>");
        }
        // A third of the text goes, from a quarter of the way in. This drops whole lines and joins
        // the rest of the first line touched with the rest of the last. The reference is erased
        // afterwards, so both sides work from the same size.
        document.SetSelection(reference.size() / 4, reference.size() / 3);
        document.DeleteBackward();
        reference.erase(reference.size() / 4, reference.size() / 3);
        ASSERT_EQ(JoinedText(document), reference) << "round " << round;
    }
}

// A flood shown as one long line, then deleted as a user may: the room it
// held goes back, whichever way it goes, and only the text left is kept.
struct GivenBackCase {
    const char* name;
    const char* before;
    // The line after the long one; none when the long line ends the log.
    const char* after;
    // What is selected and deleted, from the start of the long line: its text,
    // or its text and the line break after it; or everything.
    bool everything;
    // Has no effect when everything is selected.
    bool lineBreakToo;
};

class LogGivenBackTest : public testing::TestWithParam<GivenBackCase> {};

TEST_P(LogGivenBackTest, ALongLineDeletedGivesItsRoomBack)
{
    constexpr std::size_t Long = std::size_t{8} << 20;
    const GivenBackCase& c = GetParam();
    LogDocument document;
    document.Add(c.before);
    document.Add(std::string(Long, 'x'));
    if (c.after)
        document.Add(c.after);
    // The long line starts after the text before it and one line break, at 3 for "AT".
    const std::uint64_t start = std::string_view(c.before).size() + 1;
    // Adding the flag to the length extends the selection by one position, the line break, when it
    // is set.
    if (c.everything)
        document.SelectAll();
    else
        document.SetSelection(start, Long + c.lineBreakToo);
    document.DeleteForward();

    const std::size_t left = JoinedText(document).size();
    // The allowance of 2 MiB over the text left leaves room for spare capacity but is a quarter of
    // the deleted line, so the test fails if those 8 MiB are still held.
    EXPECT_LT(document.Lines().HeldBytes(), left + (std::size_t{2} << 20)) << left << " bytes of text left";
}

// The deletions end differently: "AT" and "after" with an empty line between them, the same two
// with nothing between them, "AT" followed by an empty last line, or no lines at all.
INSTANTIATE_TEST_SUITE_P(
    Deletions, LogGivenBackTest,
    testing::Values(GivenBackCase{"Everything", "AT", "after", true, false},
                    GivenBackCase{"EverythingEndingWithIt", "FLOOD 10", nullptr, true, false},
                    GivenBackCase{"ItsTextLeavingAnEmptyLine", "AT", "after", false, false},
                    GivenBackCase{"TheLineAndItsBreak", "AT", "after", false, true},
                    GivenBackCase{"ItsTextEndingTheLog", "AT", nullptr, false, false}),
    RowName());

// A log of a million lines emptied keeps no room for them: neither their
// text nor what it takes to find each one.
TEST(LogGivenBackTest, AMillionLinesDeletedGiveTheirRoomBack)
{
    LogDocument document;
    for (int line = 0; line < 1000000; ++line)
        document.Add("line " + std::to_string(line));
    document.SelectAll();
    document.DeleteForward();
    // Even one bit kept for each of the million lines would come to 125000 bytes, far over this
    // limit.
    EXPECT_LT(document.Lines().HeldBytes(), 4096u);
}

// A plain string and its caret, edited as the document should be.
struct ReferenceLog {
    std::string text;
    // Kept apart from the text because an empty text can mean no lines or one empty line, and the
    // next Add puts a line break first only in the second case.
    bool hasLines = false;
    std::uint64_t anchor = 0;
    std::uint64_t caret = 0;

    // The anchor may lie on either side of the caret, so the ends of the selection are sorted
    // here.
    std::uint64_t From() const { return std::min(anchor, caret); }
    std::uint64_t To() const { return std::max(anchor, caret); }
    // A log whose text is all deleted has no lines left.
    void Delete(std::uint64_t from, std::uint64_t to)
    {
        text.erase(from, to - from);
        caret = anchor = from;
        hasLines = !text.empty();
    }
    void Insert(const std::string& with)
    {
        text.replace(From(), To() - From(), with);
        // From() is worked out from the old anchor and caret before either is assigned. Even an
        // empty insert leaves the log with a line, hence the flag below.
        caret = anchor = From() + with.size();
        hasLines = true;
    }
};

// One to four pieces of up to 39 characters, each with a one in three chance of a line break
// before it. The result can be empty, which tests an insert that just removes the selection.
std::string RandomInsert(std::mt19937& random)
{
    std::string text;
    const auto parts = std::uniform_int_distribution<int>(1, 4)(random);
    for (int part = 0; part < parts; ++part) {
        if (random() % 3 == 0)
            text += '\n';
        text += RandomLine(random).substr(0, random() % 40);
    }
    return text;
}

TEST(LogRandomEditingTest, TextAndLengthFollowAPlainStringOverRandomEdits)
{
    // The generator is seeded with the loop's number, so the seed and step in a failure message
    // are enough to find the same edit again.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        LogDocument document;
        document.SetWidth(1 + random() % 20);
        ReferenceLog reference;
        for (int step = 0; step < 400; ++step) {
            // Taken before the edit. The added one in the draws below lets the end of the text be
            // chosen and avoids a remainder by zero when the text is empty.
            const std::uint64_t length = reference.text.size();
            // Values 5 and 6 both fall to the default case, so inserting is twice as likely as any
            // other step and the text tends to grow.
            switch (random() % 7) {
            case 0: {
                const std::string line = RandomLine(random).substr(0, random() % 50);
                document.Add(line);
                // Anchor and caret stay put here, since adding a line must not move them.
                reference.text += (reference.hasLines ? "\n" : "") + line;
                reference.hasLines = true;
                break;
            }
            case 1: {
                const std::uint64_t start = random() % (length + 1);
                const std::uint64_t count = random() % (length - start + 1);
                document.SetSelection(start, count);
                reference.anchor = start;
                // SetSelection leaves the caret at the end and the anchor at the start, which
                // matters when a later move extends the selection.
                reference.caret = start + count;
                break;
            }
            case 2: {
                const std::uint64_t position = random() % (length + 1);
                const bool extend = random() % 2 == 0;
                document.MoveCaret(position, extend);
                reference.caret = position;
                if (!extend)
                    reference.anchor = position;
                break;
            }
            // A selection is deleted whole. Without one, the key at the end of the text does
            // nothing, and the reference keeps its lines: a single empty line is not removed that
            // way.
            case 3:
                document.DeleteForward();
                if (reference.From() != reference.To())
                    reference.Delete(reference.From(), reference.To());
                else if (reference.caret < length)
                    reference.Delete(reference.caret, reference.caret + 1);
                break;
            case 4:
                document.DeleteBackward();
                if (reference.From() != reference.To())
                    reference.Delete(reference.From(), reference.To());
                else if (reference.caret > 0)
                    reference.Delete(reference.caret - 1, reference.caret);
                break;
            default: {
                const std::string text = RandomInsert(random);
                document.InsertText(text);
                reference.Insert(text);
            }
            }
            // Checked after each step, so a failure names the first edit that went wrong, not a
            // later result of it.
            ASSERT_EQ(JoinedText(document), reference.text) << "seed " << seed << " step " << step;
            ASSERT_EQ(document.TextLength(), reference.text.size()) << "seed " << seed << " step " << step;
            ASSERT_EQ(document.Caret(), reference.caret) << "seed " << seed << " step " << step;
            // The joined text cannot show whether an empty log still has a line, so the count is
            // compared as well.
            ASSERT_EQ(document.Lines().Count() > 0, reference.hasLines) << "seed " << seed << " step " << step;
        }
    }
}

} // namespace
