// TEdit over QLineEdit, with every character key offered to OnKeyPress first.
#include "Edit.h"

#include <functional>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "ControlBackend.h"
#include "Convert.h"
#include "KeyPress.h"

namespace {

// Enter as the desktop this stands in for types it, the keypad's Enter alike:
// 13, with Shift too; 10 with Ctrl, as Ctrl+J; and no character at all with
// Alt, which makes it a system key.
ByteString EnterCharacters(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::AltModifier)
        return {};
    if (modifiers & Qt::ControlModifier)
        return "\n";
    return "\r";
}

// The keys as the window's character messages would carry them, whatever
// text the event holds. Delete (0x7F on X11) is no character key there.
ByteString CharactersOf(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return EnterCharacters(event.modifiers());
    if (event.key() == Qt::Key_Delete)
        return {};
    return ToByteString(event.text());
}

Qt::Key KeyFor(char key)
{
    switch (key) {
    case '\r':
        return Qt::Key_Return;
    case '\b':
        return Qt::Key_Backspace;
    default:
        return Qt::Key_unknown;
    }
}

bool ByKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

class KeyPressLineEdit : public QLineEdit {
public:
    // `entered` runs when the keyboard brings the focus.
    KeyPressLineEdit(TEdit& owner, std::function<void()> entered) : owner_(owner), entered_(std::move(entered)) {}

protected:
    // Qt selects the text when the keyboard brings the focus, but only when
    // none of it is selected yet; the edit's AutoSelect decides instead. A
    // click (Qt places the caret) and the focus that the program asks for
    // (TWinControl::SetFocus entered already) go to Qt unchanged.
    void focusInEvent(QFocusEvent* event) override
    {
        if (!ByKeyboard(event->reason())) {
            QLineEdit::focusInEvent(event);
            return;
        }
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        entered_();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        ByteString keys = CharactersOf(*event);
        if (keys.empty()) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        event->accept();
        for (char typed : keys)
            Offer(typed, keys.size() == 1 ? event : nullptr);
    }

private:
    // Runs OnKeyPress for one key, then does with the key what the handler
    // left: nothing for 0, the original event for an unchanged key, and
    // otherwise the key that the handler put in its place.
    void Offer(char typed, QKeyEvent* original)
    {
        char key = typed;
        if (!OfferKeyPress(owner_, key))
            return;
        if (key == typed && original) {
            QLineEdit::keyPressEvent(original);
            return;
        }
        QKeyEvent replaced(QEvent::KeyPress, KeyFor(key), Qt::NoModifier, ToQString(ByteString(1, key)));
        QLineEdit::keyPressEvent(&replaced);
    }

    TEdit& owner_;
    std::function<void()> entered_;
};

}

class TEdit::Backend : public TControl::Backend {
public:
    explicit Backend(TEdit& owner)
        : TControl::Backend(new KeyPressLineEdit(owner, [&owner] { owner.DoEnter(); }), QPalette::Base,
                            QPalette::Text),
          edit(static_cast<QLineEdit*>(Widget()))
    {
    }

    QLineEdit* edit;
};

TEdit::TEdit(TComponent* owner) : TWinControl(owner, std::make_unique<Backend>(*this), clWindow) {}

TEdit::~TEdit() = default;

TEdit::Backend& TEdit::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

ByteString TEdit::Text() const
{
    return ToByteString(Impl().edit->text());
}

void TEdit::SetText(const ByteString& text)
{
    Impl().edit->setText(ToQString(text));
}

int TEdit::SelStart() const
{
    const QLineEdit& edit = *Impl().edit;
    return edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
}

int TEdit::SelLength() const
{
    return Impl().edit->selectionLength();
}

void TEdit::SelectAll()
{
    Impl().edit->selectAll();
}
