// TRichEdit over QPlainTextEdit: one block per line, each carrying its colour in its character format.
#include "RichEdit.h"

#include <algorithm>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "ControlBackend.h"
#include "Convert.h"

namespace {

// Every line ends with a line break, so the text after n lines is followed
// by an empty last block that holds the insertion point, as in a memo.
class LogLines : public TStrings {
public:
    explicit LogLines(QPlainTextEdit& edit) : edit_(edit) {}

    int Add(const ByteString& text) override;

    int Count() const override
    {
        const QTextDocument* document = edit_.document();
        return document->blockCount() - (document->lastBlock().length() == 1 ? 1 : 0);
    }

    ByteString Strings(int index) const override
    {
        return ToByteString(edit_.document()->findBlockByNumber(index).text());
    }

private:
    QTextCharFormat InsertionFormat() const;
    QPlainTextEdit& edit_;
};

// Only the colour of the insertion point goes into the new line: the font is
// the control's.
QTextCharFormat LogLines::InsertionFormat() const
{
    QTextCharFormat format;
    QTextCharFormat insertion = edit_.currentCharFormat();
    if (insertion.hasProperty(QTextFormat::ForegroundBrush))
        format.setForeground(insertion.foreground());
    return format;
}

// Appending touches only the end of the document, so the millionth line
// costs what the first did. Added lines cannot be undone, and the view
// keeps following the end if it was there.
int LogLines::Add(const ByteString& text)
{
    QTextDocument* document = edit_.document();
    QScrollBar* bar = edit_.verticalScrollBar();
    bool following = bar->value() == bar->maximum();
    QTextCharFormat format = InsertionFormat();
    document->setUndoRedoEnabled(false);
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    if (end.block().length() > 1)
        end.insertBlock(QTextBlockFormat(), format);
    end.setBlockCharFormat(format);
    end.insertText(ToQString(text), format);
    end.insertBlock(QTextBlockFormat(), format);
    document->setUndoRedoEnabled(true);
    if (following)
        bar->setValue(bar->maximum());
    return Count() - 1;
}

class SelectionAttributes : public TTextAttributes {
public:
    SelectionAttributes(QPlainTextEdit& edit, TRichEdit& owner) : edit_(edit), owner_(owner) {}

    // Text without a colour of its own shows in the font's colour.
    TColor Color() const override
    {
        QTextCharFormat format = SelectionFormat();
        if (!format.hasProperty(QTextFormat::ForegroundBrush))
            return owner_.Font()->Color();
        return ToTColor(format.foreground().color());
    }

    void SetColor(TColor color) override
    {
        QTextCharFormat format;
        format.setForeground(ToQColor(color));
        edit_.mergeCurrentCharFormat(format);
    }

private:
    // A selection's format is that of its first character; an empty one's
    // is what the next typed character would take.
    QTextCharFormat SelectionFormat() const
    {
        QTextCursor cursor = edit_.textCursor();
        if (!cursor.hasSelection())
            return cursor.charFormat();
        QTextCursor first(edit_.document());
        first.setPosition(cursor.selectionStart() + 1);
        return first.charFormat();
    }

    QPlainTextEdit& edit_;
    TRichEdit& owner_;
};

}

class TRichEdit::Backend : public TControl::Backend {
public:
    explicit Backend(TRichEdit& owner)
        : TControl::Backend(new QPlainTextEdit, QPalette::Base, QPalette::Text),
          edit(static_cast<QPlainTextEdit*>(Widget())), lines(*edit), attributes(*edit, owner)
    {
        // Tab leaves the log for the next control, as it does in the window
        // this stands in for.
        edit->setTabChangesFocus(true);
    }

    QPlainTextEdit* edit;
    LogLines lines;
    SelectionAttributes attributes;
};

TRichEdit::TRichEdit(TComponent* owner) : TWinControl(owner, std::make_unique<Backend>(*this), clWindow)
{
    SetScrollBars(scrollBars_);
    SetWordWrap(wordWrap_);
    SetReadOnly(readOnly_);
}

TRichEdit::~TRichEdit() = default;

TRichEdit::Backend& TRichEdit::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

TStrings* TRichEdit::Lines() const
{
    return &Impl().lines;
}

int TRichEdit::GetTextLen() const
{
    return Impl().edit->document()->characterCount() - 1;
}

int TRichEdit::SelStart() const
{
    return Impl().edit->textCursor().selectionStart();
}

void TRichEdit::SetSelStart(int position)
{
    QTextCursor cursor = Impl().edit->textCursor();
    cursor.setPosition(std::clamp(position, 0, GetTextLen()));
    Impl().edit->setTextCursor(cursor);
}

int TRichEdit::SelLength() const
{
    QTextCursor cursor = Impl().edit->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TRichEdit::SetSelLength(int length)
{
    QTextCursor cursor = Impl().edit->textCursor();
    int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + length, 0, GetTextLen()), QTextCursor::KeepAnchor);
    Impl().edit->setTextCursor(cursor);
}

TTextAttributes* TRichEdit::SelAttributes() const
{
    return &Impl().attributes;
}

void TRichEdit::SetScrollBars(TScrollStyle scrollBars)
{
    scrollBars_ = scrollBars;
    bool vertical = scrollBars == ssVertical || scrollBars == ssBoth;
    bool horizontal = scrollBars == ssHorizontal || scrollBars == ssBoth;
    Impl().edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Impl().edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::SetWordWrap(bool wordWrap)
{
    wordWrap_ = wordWrap;
    Impl().edit->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TRichEdit::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    Impl().edit->setReadOnly(readOnly);
}
