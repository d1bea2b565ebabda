// A window's client object for screen readers: the system's standard one, with the name, role or value ours.
#include "AccessibleClient.h"

#include <oleacc.h>

#include <utility>

// Interface identifiers come from the headers by __uuidof: the import
// library offers IID_IAccessible as data of oleacc.dll, and a static link
// takes the address of its import thunk for it instead.

namespace {

// Wraps a window's standard accessible object so that its name, value and role can be replaced
// while other queries are forwarded. AnswerClientObject joins COM, creates the standard object,
// wraps it and turns the wrapper into the message's result. The wrapper lives by its reference
// count and holds one reference to the standard object, given up in its destructor. Overrides
// apply only to queries about the object itself, which this test recognises by CHILDID_SELF; a
// query about a numbered child gets the standard answer.
bool IsSelf(const VARIANT& child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The string is allocated for the caller, who frees it. An empty text still yields a non-null
// BSTR, so null here means that memory ran out.
HRESULT ReturnText(const std::wstring& text, BSTR* out)
{
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Every call the overrides do not answer goes to the standard object.
class AccessibleClient final : public IAccessible {
public:
    // Takes over the caller's reference to the standard object: there is no AddRef here, and the
    // destructor releases it.
    AccessibleClient(IAccessible* standard, ClientOverrides overrides)
        : standard_(standard), overrides_(std::move(overrides))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // IAccessible derives from IDispatch, which derives from IUnknown, so one pointer serves
        // all three. Other interfaces are refused without asking the standard object.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            // The pointer handed out carries its own reference, which the receiver must release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the object is gone after the delete, and reading
        // references_ for the return value would then touch freed memory.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override
    {
        return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, argument);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override
    {
        return standard_->get_accChild(child, dispatch);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // An empty name counts as no override, so the window's standard name shows through.
        if (IsSelf(child) && !overrides_.name.empty())
            return ReturnText(overrides_.name, name);
        return standard_->get_accName(child, name);
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        // The function runs at each query, so the value is the current one. What decides is
        // whether a function is set: an empty string it returns is still given as the answer,
        // unlike an empty name.
        if (IsSelf(child) && overrides_.value)
            return ReturnText(overrides_.value(), value);
        return standard_->get_accValue(child, value);
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        return standard_->get_accDescription(child, description);
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!IsSelf(child) || overrides_.role == 0)
            return standard_->get_accRole(child, role);
        // The caller's VARIANT is only an output and may hold garbage; VariantInit marks it empty
        // without trying to free old contents, as VariantClear would.
        VariantInit(role);
        role->vt = VT_I4;
        role->lVal = overrides_.role;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return standard_->get_accSelection(children); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override
    {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return standard_->put_accValue(child, value);
    }

private:
    // Private, so that the object can only end through Release and cannot be placed on the stack
    // or deleted from outside.
    ~AccessibleClient() { standard_->Release(); }

    IAccessible* standard_;
    ClientOverrides overrides_;
    // Starts at one for the creator, which AnswerClientObject gives up once the object has been
    // handed over.
    LONG references_ = 1;
};

} // namespace

LRESULT AnswerClientObject(HWND window, WPARAM wParam, ClientOverrides overrides)
{
    // Handing the object over marshals it, which needs COM on this thread;
    // the first query joins it, and the thread stays in it for the run.
    static thread_local const HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // RPC_E_CHANGED_MODE means the thread already joined COM under another threading model, which
    // serves as well. The result is kept per thread, so a failed join makes each later query on
    // that thread return zero too.
    if (FAILED(joined) && joined != RPC_E_CHANGED_MODE)
        return 0;
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))))
        return 0;
    // From here the wrapper owns the standard object's reference, so there is no separate release
    // of it below.
    auto* client = new AccessibleClient(standard, std::move(overrides));
    // LresultFromObject takes the references it needs for the client, so the creator's own can be
    // dropped straight after. If it failed, that Release is the last one and frees the wrapper and
    // the standard object with it.
    const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, client);
    client->Release();
    // A failure comes back as a negative HRESULT; it is turned into zero so that it is not sent as
    // an answer to the message.
    return result > 0 ? result : 0;
}

std::wstring WideText(std::string_view text)
{
    std::wstring wide;
    // MultiByteToWideChar treats a length of zero as an error, so an empty text returns early.
    if (text.empty())
        return wide;
    const int size = static_cast<int>(text.size());
    // The first call, with no buffer, only counts the wide characters; the second fills them in.
    // As the length is passed explicitly, no terminator is counted: abc gives 3. In a double-byte
    // code page the count can be smaller than the number of bytes.
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0)));
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}
