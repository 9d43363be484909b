// The user-interface variable registry.
#include "core/UIHandler.h"
#include "core/NameList.h"
#include "core/Report.h"

// Keeps a table from variable names to setter and getter functions, and calls them by name.
// Register fills the table once per name; Set and Get reach a function through GetSetter and
// GetGetter, which both rest on Find. The table holds plain function pointers, and either one may
// be null.
bool CUIHandler::Register(const char* name, UIVarSetterFn setter, UIVarGetterFn getter)
{
    handle_str<0> key(name);
    if (key.empty())
        return false;
    if (m_handlers.find(key) != quib::null_index)
        return false;
    // Tested after the repeat check, so a name already held is refused without this report even
    // when all 80 places are taken.
    if (m_handlers.full())
    {
        ReportError("CUIHandler::Register(): all %d variable names taken, \"%s\" not stored\n", kMaxNames, name);
        return false;
    }
    return m_handlers.insert(key, CVarHandlers{setter, getter}) != quib::null_index;
}

const CUIHandler::CVarHandlers* CUIHandler::Find(const char* name) const
{
    // Names arrive from menus and command lines: look them up without storing them.
    handle_str<0> key = handle_str<0>::Find(name);
    if (key.empty())
        return nullptr;
    uint32_t index = m_handlers.find(key);
    return index == quib::null_index ? nullptr : &m_handlers.value(index);
}

UIVarSetterFn CUIHandler::GetSetter(const char* name) const
{
    const CVarHandlers* handlers = Find(name);
    return handlers ? handlers->m_setter : nullptr;
}

UIVarGetterFn CUIHandler::GetGetter(const char* name) const
{
    const CVarHandlers* handlers = Find(name);
    return handlers ? handlers->m_getter : nullptr;
}

void CUIHandler::Set(const char* name, uint32_t operation, SUIVarValue& value)
{
    // An unknown name or a null setter leaves the value untouched, and the caller is not told.
    if (UIVarSetterFn setter = GetSetter(name))
        setter(operation, value);
}

void CUIHandler::Get(const char* name, SUIVarValue& value)
{
    if (UIVarGetterFn getter = GetGetter(name))
        getter(value);
}

void CUIHandler::ListNames(quib::vector_vs<quib::string_vs<64>, 80>& out) const { AppendRegistryNames(m_handlers, out); }

CUIHandler& GetUIHandler()
{
    static CUIHandler handler;
    return handler;
}
