// The window as designed: places, anchors, captions, lists, fonts and the focus at start.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include "LogView.h"

#include "MainFormFixture.h"
#include "RowName.h"

namespace {

// The name is the key that Named looks up; both bounds are left, top, width and height within the
// client area.
struct Placement {
    const char* name;
    TBounds bounds;
    TAnchors anchors;
    TBounds grown;
};

// Grown: after the client area has become 200 wider and 100 taller.
const Placement Placements[] = {
    {"Label1", {8, 8, 33, 21}, akLeft | akTop, {8, 8, 33, 21}},
    {"Label2", {88, 8, 57, 21}, akLeft | akTop, {88, 8, 57, 21}},
    {"LineEdit", {8, 302, 1154, 21}, akLeft | akRight | akBottom, {8, 402, 1354, 21}},
    {"MainRich", {8, 40, 1154, 255}, akLeft | akTop | akRight | akBottom, {8, 40, 1354, 355}},
    {"PortEdit", {40, 8, 33, 21}, akLeft | akTop, {40, 8, 33, 21}},
    {"BaudCombo", {144, 8, 97, 21}, akLeft | akTop, {144, 8, 97, 21}},
    {"ConnectButton", {1050, 8, 113, 21}, akTop | akRight, {1250, 8, 113, 21}},
};

// Both arrays must keep the same order, because the index found in one is used in the other. A
// name missing from the list would give an index past the end, so a new row in Placements needs
// its control here as well. As a string_view, the name is compared by its characters and not by
// its address.
TControl& Named(const TMainForm& form, std::string_view name)
{
    TControl* controls[] = {form.Label1, form.Label2, form.LineEdit, form.MainRich,
                            form.PortEdit, form.BaudCombo, form.ConnectButton};
    const char* names[] = {"Label1", "Label2", "LineEdit", "MainRich", "PortEdit", "BaudCombo", "ConnectButton"};
    return *controls[std::find(std::begin(names), std::end(names), name) - std::begin(names)];
}

// Gathers the four getters in the order of TBounds, so that a placement is compared as a whole.
TBounds BoundsOf(const TControl& control)
{
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

TEST_F(MainFormTest, ControlsSitWhereTheDesignPutsThem)
{
    // Checked first because the anchors' margins are measured against this client area.
    EXPECT_EQ(MainForm->ClientWidth(), 1171);
    EXPECT_EQ(MainForm->ClientHeight(), 331);
    for (const Placement& placement : Placements) {
        TControl& control = Named(*MainForm, placement.name);
        EXPECT_EQ(BoundsOf(control), placement.bounds) << placement.name;
        EXPECT_EQ(control.Anchors(), placement.anchors) << placement.name;
        EXPECT_EQ(control.Parent(), MainForm) << placement.name;
    }
}

TEST_F(MainFormTest, LogGrowsInputStaysAtTheBottomButtonStaysTopRight)
{
    // 1171 + 200 by 331 + 100. Anchored left and right, the log and the input line widen from 1154
    // to 1354; the button, held at the right alone, moves from 1050 to 1250.
    WidgetOf(*MainForm)->resize(1371, 431);
    for (const Placement& placement : Placements)
        EXPECT_EQ(BoundsOf(Named(*MainForm, placement.name)), placement.grown) << placement.name;
    // Going back must restore the designed bounds exactly, so that resizing leaves no drift
    // behind.
    WidgetOf(*MainForm)->resize(1171, 331);
    for (const Placement& placement : Placements)
        EXPECT_EQ(BoundsOf(Named(*MainForm, placement.name)), placement.bounds) << placement.name;
}

TEST_F(MainFormTest, InputLineIsFirstInTabOrderAndHasTheFocus)
{
    EXPECT_EQ(MainForm->LineEdit->TabOrder(), 0);
    EXPECT_EQ(MainForm->MainRich->TabOrder(), 1);
    EXPECT_EQ(MainForm->PortEdit->TabOrder(), 2);
    EXPECT_EQ(MainForm->BaudCombo->TabOrder(), 3);
    EXPECT_EQ(MainForm->ConnectButton->TabOrder(), 4);
    EXPECT_TRUE(MainForm->LineEdit->Focused());
    // The key goes to the input line, which has the focus, and must lead to the log, next in tab
    // order although it lies above.
    QTest::keyClick(WidgetOf(*MainForm->LineEdit), Qt::Key_Tab);
    EXPECT_TRUE(MainForm->MainRich->Focused());
}

TEST_F(MainFormTest, CaptionsTextsAndTheBaudList)
{
    EXPECT_EQ(MainForm->Caption(), " ");
    EXPECT_EQ(MainForm->Position(), poScreenCenter);
    EXPECT_EQ(MainForm->Color(), clBtnFace);
    EXPECT_EQ(MainForm->Label1->Caption(), "Com:");
    EXPECT_EQ(MainForm->Label2->Caption(), "Baud Rate:");
    for (TLabel* label : {MainForm->Label1, MainForm->Label2}) {
        EXPECT_FALSE(label->AutoSize());
        EXPECT_EQ(label->Layout(), tlCenter);
    }
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
    EXPECT_EQ(MainForm->PortEdit->Text(), "5");
    EXPECT_EQ(MainForm->LineEdit->Text(), "");
    EXPECT_EQ(MainForm->BaudCombo->Style(), csDropDownList);
    EXPECT_EQ(MainForm->BaudCombo->ItemHeight(), 13);
    const char* rates[] = {"9600", "14400", "19200", "28800", "38400", "57600", "115200", "128000", "256000"};
    // Asserted so that the loop below does not ask for an entry past the end of a shorter list.
    ASSERT_EQ(MainForm->BaudCombo->Items()->Count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(MainForm->BaudCombo->Items()->Strings(i), rates[i]);
    // The design only fills the list; FormCreate selects the first rate, so this also shows that
    // the handler ran.
    EXPECT_EQ(MainForm->BaudCombo->ItemIndex(), 0);
    EXPECT_EQ(MainForm->BaudCombo->Text(), "9600");
}

TEST_F(MainFormTest, LogIsAnEmptyWhiteWrappingEditableFixedPitchText)
{
    TRichEdit& log = *MainForm->MainRich;
    EXPECT_EQ(log.Lines()->Count(), 0);
    EXPECT_EQ(log.Color(), clWhite);
    EXPECT_EQ(log.ScrollBars(), ssVertical);
    // The font keeps the name the design gave it, even where the system has no such face and draws
    // with another.
    EXPECT_EQ(log.Font()->Name(), "Terminal");
    EXPECT_EQ(log.Font()->Height(), 12);
    EXPECT_EQ(log.Font()->Charset(), OEM_CHARSET);
    // Judged by the glyphs: fontconfig does not flag every monospace family.
    QFontMetrics metrics(WidgetOf(log)->font());
    // In a proportional face an i is much narrower than a W, so equal advances show a fixed pitch.
    EXPECT_EQ(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));
    // QFontInfo describes the font that was actually matched, not the one asked for.
    EXPECT_EQ(QFontInfo(WidgetOf(log)->font()).pixelSize(), 12);
    EXPECT_EQ(MainForm->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(MainForm->Font()->Height(), 11);
    EXPECT_EQ(MainForm->Font()->Color(), clWindowText);
}

TEST_F(MainFormTest, LogWrapsAtItsWidthAndTakesTyping)
{
    TRichEdit& log = *MainForm->MainRich;
    // The cast is unchecked and relies on the log's widget being a LogView.
    const auto* view = static_cast<LogView*>(WidgetOf(log));
    // Whole characters per row, rounded down: a view 1150 wide with characters 7 wide would have
    // 164 columns.
    const int columns = view->viewport()->width() / view->CharWidth();
    // Three times the columns fill three rows exactly, so a wrap one character too early would
    // show as a fourth row.
    log.Lines()->Add(ByteString(static_cast<std::size_t>(3 * columns), 'x'));
    EXPECT_EQ(view->Document().Rows().Count(), 3u);

    // Adding a line does not bring the caret to its end, so it is put there before typing.
    log.SetSelStart(log.GetTextLen());
    QTest::keyClicks(WidgetOf(log), "ok");
    // Wrapping affects the rows on screen alone: the log still counts this as one line, with the
    // typed letters at its end.
    EXPECT_EQ(log.Lines()->Strings(0), ByteString(static_cast<std::size_t>(3 * columns), 'x') + "ok");
}

// The window's own face, whatever it resolves to here, and the sans-serif faces that Linux
// desktops commonly resolve, each forced in its place.
struct FaceCase {
    // Written without the spaces of the face, since GoogleTest allows only letters, digits and
    // underscores in a test's name.
    const char* name;
    // Empty for the window's own face.
    const char* face;
};

const FaceCase CaptionFaces[] = {
    {"TheWindowsOwn", ""}, {"DejaVuSans", "DejaVu Sans"}, {"LiberationSans", "Liberation Sans"},
    {"NotoSans", "Noto Sans"}, {"Cantarell", "Cantarell"}, {"FreeSans", "FreeSans"},
    {"NimbusSans", "Nimbus Sans"}, {"OpenSans", "Open Sans"}, {"Lato", "Lato"},
    {"Ubuntu", "Ubuntu"}, {"Arimo", "Arimo"},
};

class CaptionFitTest : public MainFormTest, public testing::WithParamInterface<FaceCase> {};

// What a caption has before the next control covers it or its own bounds clip it.
int RoomOf(const TControl& label, const TControl& next)
{
    // "Com:" is 33 wide at 8, but the port field starts at 40, which leaves 32. "Baud Rate:" is 57
    // wide at 88 with the list at 144, which leaves 56.
    return std::min(label.Width(), next.Left() - label.Left());
}

TEST_P(CaptionFitTest, CaptionsFitTheirBounds)
{
    const QString face = QString::fromLatin1(GetParam().face);
    if (!face.isEmpty()) {
        // Without this check Qt would quietly substitute another family and the case would measure
        // the wrong face.
        if (!QFontDatabase::hasFamily(face))
            GTEST_SKIP() << face.toStdString() << " is not installed here";
        // Set on the form but verified on a label, so the check also shows that the label takes
        // over its parent's font.
        MainForm->Font()->SetName(face.toLatin1().toStdString());
        // A family that more than one foundry makes is named with the foundry after it.
        ASSERT_EQ(QFontInfo(WidgetOf(*MainForm->Label2)->font()).family().section(" [", 0, 0), face);
    }
    const QFont font = WidgetOf(*MainForm->Label2)->font();
    std::string measured = QFontInfo(font).family().toStdString() + " at stretch " + std::to_string(font.stretch()) + ":";
    // Each caption is paired with the control to its right, which limits its room.
    const std::pair<TLabel*, TControl*> labels[] = {{MainForm->Label1, MainForm->PortEdit},
                                                    {MainForm->Label2, MainForm->BaudCombo}};
    for (const auto& [label, next] : labels) {
        // Measures the text and font that the label's widget really shows; the cast relies on that
        // widget being a QLabel.
        const auto* shown = static_cast<const QLabel*>(WidgetOf(*label));
        const QFontMetrics metrics(shown->font());
        const int width = metrics.horizontalAdvance(shown->text());
        EXPECT_LE(width, RoomOf(*label, *next)) << label->Caption();
        EXPECT_LE(metrics.height(), label->Height()) << label->Caption();
        measured += " \"" + label->Caption() + "\" " + std::to_string(width) + " of " + std::to_string(RoomOf(*label, *next));
    }
    QWidget* button = WidgetOf(*MainForm->ConnectButton);
    // The style's margin counts on both sides of the caption.
    const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin);
    // ConnectClick and DisconnectClick swap these captions on one button of fixed width, so both
    // must fit, though only the first is showing now.
    for (const char* caption : {"Connect", "Disconnect"}) {
        const int width = QFontMetrics(button->font()).horizontalAdvance(QString::fromLatin1(caption)) + margins;
        EXPECT_LE(width, MainForm->ConnectButton->Width()) << caption;
        measured += " \"" + std::string(caption) + "\" " + std::to_string(width) + " of " + std::to_string(MainForm->ConnectButton->Width());
    }
    // Printed on success too, so that the log of a run tells how much room each face left.
    std::cout << measured << "\n";
}

INSTANTIATE_TEST_SUITE_P(Faces, CaptionFitTest, testing::ValuesIn(CaptionFaces), RowName());

TEST_F(MainFormTest, CreationMakesOneChunkLinkBoundToTheWindow)
{
    // FormCreate makes the link while the form is being created. Asserted because the next lines
    // reach through the pointer.
    ASSERT_NE(ComLink, nullptr);
    EXPECT_FALSE(ComLink->LineMode);
    EXPECT_TRUE(static_cast<bool>(ComLink->OnReceive));
}

}
