// TComboBox over QComboBox.
#include "ComboBox.h"

#include <QComboBox>
#include <QStyledItemDelegate>

#include "ControlBackend.h"
#include "Convert.h"

namespace {

// Presents a QComboBox through the TComboBox interface, converting text between ByteString and
// QString on the way. The backend owns the pieces that work together: the widget, a TStrings view
// of its items and the delegate that sets their height. TComboBox reaches them through Impl, and
// its constructor applies the stored style and item height once the backend exists.
class ComboItems : public TStrings {
public:
    explicit ComboItems(QComboBox& combo) : combo_(combo) {}

    using TStrings::Add;

    // Adding leaves the selection as it was, even with none selected.
    int Add(const ByteString& text) override
    {
        // QComboBox selects the first item added to an empty list by itself; putting back the old
        // index, -1 for none, undoes that.
        int selected = combo_.currentIndex();
        combo_.addItem(ToQString(text));
        combo_.setCurrentIndex(selected);
        return combo_.count() - 1;
    }
    int Count() const override { return combo_.count(); }
    ByteString Strings(int index) const override { return ToByteString(combo_.itemText(index)); }

private:
    QComboBox& combo_;
};

// Gives every item of the drop-down list the same height.
class ItemHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int height = 16;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height};
    }
};

}

class TComboBox::Backend : public TControl::Backend {
public:
    Backend()
        : TControl::Backend(new QComboBox, QPalette::Button, QPalette::ButtonText),
          combo(static_cast<QComboBox*>(Widget())), items(*combo), delegate(new ItemHeightDelegate(combo))
    {
        combo->setItemDelegate(delegate);
    }

    // Declared first because items and delegate are initialized from it, and members are
    // initialized in declaration order.
    QComboBox* combo;
    ComboItems items;
    // A child of the combo box, which deletes it; setItemDelegate does not take ownership.
    ItemHeightDelegate* delegate;
};

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, std::make_unique<Backend>(), clWindow)
{
    SetStyle(style_);
    SetItemHeight(itemHeight_);
}

TComboBox::~TComboBox() = default;

TComboBox::Backend& TComboBox::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    style_ = style;
    // Any style other than csDropDown gives a list without a text field to type in.
    Impl().combo->setEditable(style == csDropDown);
}

void TComboBox::SetItemHeight(int pixels)
{
    itemHeight_ = pixels;
    Impl().delegate->height = pixels;
}

TStrings* TComboBox::Items() const
{
    return &Impl().items;
}

int TComboBox::ItemIndex() const
{
    return Impl().combo->currentIndex();
}

void TComboBox::SetItemIndex(int index)
{
    Impl().combo->setCurrentIndex(index);
}

ByteString TComboBox::Text() const
{
    return ToByteString(Impl().combo->currentText());
}
