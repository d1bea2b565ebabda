// TRichEdit's lines and selection attributes over a backend's log view, which has Add, SetColor and Document.
#pragma once

#include <string>
#include <utility>

#include "Pages.h"
#include "LogDocument.h"
#include "Strings.h"
#include "SysUtils.h"
#include "TextAttributes.h"

template <class Log>
class LogLines : public TStrings {
public:
    explicit LogLines(Log& log) : log_(log) {}

    int Add(const ByteString& text) override { return Add(CopyBytes(text)); }

    // A text of megabytes becomes the log's line as it stands, with no copy.
    int Add(ByteString&& text) override
    {
        log_.Add(std::move(text));
        return Count() - 1;
    }

    int Count() const override { return static_cast<int>(log_.Document().Lines().Count()); }

    ByteString Strings(int index) const override
    {
        if (index < 0 || index >= Count())
            throw Exception("List index out of bounds (" + std::to_string(index) + ")");
        return ByteString(log_.Document().Lines().Line(static_cast<std::size_t>(index)));
    }

private:
    Log& log_;
};

// A selection's colour is that of its first line; an empty one's is the
// colour that the next added or typed text takes.
template <class Log>
class SelectionAttributes : public TTextAttributes {
public:
    explicit SelectionAttributes(Log& log) : log_(log) {}

    TColor Color() const override
    {
        const LogDocument& document = log_.Document();
        if (document.SelStart() == document.SelEnd())
            return document.InsertionColour();
        return document.Lines().Colour(document.Lines().LineAt(document.SelStart()));
    }

    void SetColor(TColor color) override { log_.SetColor(color); }

private:
    Log& log_;
};
