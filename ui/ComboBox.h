// TComboBox: a drop-down list of items.
#pragma once

#include "Strings.h"
#include "WinControl.h"

enum TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    // csDropDown lets the user type; csDropDownList only picks items.
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int pixels);
    TStrings* Items() const;
    // The selected item, or -1 when none is.
    int ItemIndex() const;
    void SetItemIndex(int index);
    ByteString Text() const;

private:
    class Backend;
    Backend& Impl() const;
    TComboBoxStyle style_ = csDropDown;
    int itemHeight_ = 16;
};
