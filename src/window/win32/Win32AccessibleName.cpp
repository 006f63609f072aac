/*
 * Answers a control's WM_GETOBJECT with a wrapper that gives its own name and leaves the rest to
 * the system's accessible object. SetAccessibleName puts the name on the heap and hands it to a
 * window subclass, whose procedure owns it until the window is destroyed. For each request for the
 * client object, NameProc builds a NamedAccessible from the system's object and a copy of the
 * name. That copy and the reference count let the wrapper outlive both the request and the window.
 */
#include "Win32AccessibleName.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>

#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

// Installing and removing the subclass must use this same id, because the system finds a subclass
// by the pair of procedure and id.
constexpr UINT_PTR kNameSubclass = 0x4E414D45;  // "NAME"

// The system's accessible object of a control, with another name for the control itself.
class NamedAccessible final : public IAccessible {
  public:
    // Takes a reference of its own to `standard`, so the caller still has to release the one it
    // holds. The name is copied, since the string behind it is deleted with the window while a
    // client may still hold this object.
    NamedAccessible(IAccessible* standard, const std::wstring& name)
        : standard_(standard), name_(name) {
        standard_->AddRef();
    }
    NamedAccessible(const NamedAccessible&) = delete;
    NamedAccessible& operator=(const NamedAccessible&) = delete;

    // IUnknown. The system object's other interfaces (its children's enumeration, its window)
    // are its own.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            // COM requires each pointer handed out to carry a reference, which the receiver
            // releases.
            AddRef();
            return S_OK;
        }
        return standard_->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // The count is kept in a local because the object, and references_ with it, is gone once the
    // delete has run.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* error,
                                     UINT* wrong) override {
        return standard_->Invoke(id, iid, locale, flags, parameters, result, error, wrong);
    }

    // IAccessible: the name of the control itself is ours, the rest the system's.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // CHILDID_SELF in a VT_I4 stands for the control itself. Any other child, or a variant of
        // another type, is the system object's to answer and to check.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF)
            return standard_->get_accName(child, name);
        if (name == nullptr) return E_POINTER;
        *name = ::SysAllocString(name_.c_str());
        // The caller owns the string and frees it. SysAllocString gives null when memory runs out;
        // an empty name still gives a valid string and S_OK.
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return standard_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return standard_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    // A name set from outside goes to the system's object and leaves name_ alone, so get_accName
    // keeps answering the control itself with name_.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

  private:
    // Private, so that the object can end through Release alone and cannot be made on the stack.
    // It gives back the reference the constructor took.
    ~NamedAccessible() { standard_->Release(); }

    IAccessible* standard_;
    std::wstring name_;
    // Starts at one for the creator, which must release it as NameProc does. Atomic, so that
    // counts from different threads do not get lost.
    std::atomic<ULONG> references_{1};
};

// `data` is the heap string from SetAccessibleName, valid for every message up to WM_NCDESTROY.
LRESULT CALLBACK NameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                          DWORD_PTR data) {
    auto* name = reinterpret_cast<std::wstring*>(data);
    // The object id is a negative 32-bit number, and a 64-bit lParam may carry it without its
    // sign: 0xFFFFFFFC becomes -4, the value of OBJID_CLIENT, after the cast. Requests for other
    // parts of the window go on to the default handling.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        IAccessible* standard = nullptr;
        // When the system's object cannot be made, the message falls through to DefSubclassProc
        // and the control answers as if it had no name of ours.
        if (SUCCEEDED(::CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                                  reinterpret_cast<void**>(&standard)))) {
            auto* named = new NamedAccessible(standard, *name);
            // The wrapper holds its own reference by now; without this release the system's object
            // would never be freed.
            standard->Release();
            // The result encodes the object for the client that asked, so wParam must be the
            // message's own and the value must be returned unchanged.
            const LRESULT result = ::LresultFromObject(IID_IAccessible, wParam, named);
            // Drops the creator's reference. What the client needs is held by the system, and if
            // the call above failed this destroys the wrapper.
            named->Release();
            return result;
        }
    }
    // The last message a window gets, so the string can go now. The subclass is removed first, so
    // that no later call can reach the deleted string; the message itself still goes on below.
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(window, NameProc, kNameSubclass);
        delete name;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// Must be called on the thread that owns the control, as window subclassing works only there.
void SetAccessibleName(HWND control, const std::string& name) {
    auto* wide = new std::wstring(Utf8ToWide(name));
    // On success the subclass owns the string. On failure nothing else holds it, so it is deleted
    // here and the control silently keeps the system's name.
    if (!::SetWindowSubclass(control, NameProc, kNameSubclass, reinterpret_cast<DWORD_PTR>(wide)))
        delete wide;
}

}  // namespace tarvelin
