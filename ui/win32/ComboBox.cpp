// TComboBox over a COMBOBOX window.
#include "ComboBox.h"

#include "ControlBackend.h"
#include "Convert.h"

namespace {

// How many items the dropped-down list shows before it scrolls.
constexpr int DroppedItems = 10;

// Only csDropDownList gives a list without a text field to type in; any other style gets the
// editable kind.
HWND CreateCombo(TComboBoxStyle style)
{
    return CreateChild("COMBOBOX", WS_VSCROLL | (style == csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN));
}

}

// The height a combo box's window is given includes its dropped-down list;
// the control itself keeps the height of its selection field.
class TComboBox::Backend : public TControl::Backend {
public:
    // Holds no strings of its own: each call asks the combo box's window. It goes through the
    // backend rather than keeping a handle, because Recreate swaps the window while pointers from
    // TComboBox::Items stay in use.
    class Items : public TStrings {
    public:
        explicit Items(const Backend& backend) : backend_(backend) {}

        using TStrings::Add;

        int Add(const ByteString& text) override
        {
            return static_cast<int>(SendMessageA(backend_.Window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
        }
        int Count() const override { return static_cast<int>(SendMessageA(backend_.Window(), CB_GETCOUNT, 0, 0)); }
        ByteString Strings(int index) const override
        {
            const LRESULT length = SendMessageA(backend_.Window(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
            // An index outside the list gives an empty text.
            if (length == CB_ERR)
                return {};
            // The reported length leaves out the terminator, but CB_GETLBTEXT writes one, so the
            // buffer is a byte longer and is then cut back. For a text of 4 characters it is 5
            // bytes, then 4.
            ByteString text(static_cast<std::size_t>(length) + 1, '\0');
            SendMessageA(backend_.Window(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<std::size_t>(length));
            return text;
        }

    private:
        const Backend& backend_;
    };

    explicit Backend(HWND window) : TControl::Backend(window), items(*this) {}

    void Place(const TBounds& bounds) override
    {
        // The bounds are kept without the list's height, so Height reports what the caller asked
        // for. With items 16 pixels high, the window gets 10 * 16 + 2 = 162 pixels more.
        bounds_ = bounds;
        const int listHeight = DroppedItems * static_cast<int>(SendMessageA(Window(), CB_GETITEMHEIGHT, 0, 0)) + 2;
        MoveWindow(Window(), bounds.Left, bounds.Top, bounds.Width, bounds.Height + listHeight, TRUE);
    }

    // A combo box's style is fixed when its window is made, so a new style
    // takes a new window, which takes over the items and the selection.
    void Recreate(TComboBoxStyle style)
    {
        // The old window stays alive until ReplaceWindow, since the items, the item height and the
        // selection are all read from it.
        HWND window = CreateCombo(style);
        const int count = items.Count();
        for (int i = 0; i < count; ++i)
            SendMessageA(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items.Strings(i).c_str()));
        // Must come before ReplaceWindow, which ends in Place, and Place computes the list's
        // height from the new window's item height.
        SendMessageA(window, CB_SETITEMHEIGHT, 0, SendMessageA(Window(), CB_GETITEMHEIGHT, 0, 0));
        // The items must be in already for the index to exist. With nothing selected the index is
        // -1, which leaves the new window without a selection as well.
        SendMessageA(window, CB_SETCURSEL, static_cast<WPARAM>(SendMessageA(Window(), CB_GETCURSEL, 0, 0)), 0);
        ReplaceWindow(window);
    }

    Items items;
};

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, std::make_unique<Backend>(CreateCombo(csDropDown)), clWindow)
{
    SetItemHeight(itemHeight_);
}

TComboBox::~TComboBox() = default;

TComboBox::Backend& TComboBox::Impl() const
{
    return static_cast<Backend&>(ControlBackend());
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    if (style != style_)
        Impl().Recreate(style);
    style_ = style;
}

void TComboBox::SetItemHeight(int pixels)
{
    itemHeight_ = pixels;
    SendMessageA(Impl().Window(), CB_SETITEMHEIGHT, 0, pixels);
    // The window's full height depends on the item height, so it is placed again with unchanged
    // bounds.
    Impl().Place(Impl().Bounds());
}

TStrings* TComboBox::Items() const
{
    return &Impl().items;
}

int TComboBox::ItemIndex() const
{
    // Gives -1 when no item is selected.
    return static_cast<int>(SendMessageA(Impl().Window(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index)
{
    SendMessageA(Impl().Window(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

ByteString TComboBox::Text() const
{
    return WindowText(Impl().Window());
}
