// Named user-interface variables: each name maps to a setter and a getter supplied by
// the value's owner; menus and command lines read and change values through them.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "quib/map.h"
#include "quib/string.h"
#include "quib/vector.h"

// A value in every form its getter fills; the flags say which forms are set.
struct SUIVarValue
{
    enum : uint8_t
    {
        kText = 1,
        kInteger = 2,
        kFloat = 4,
        kPercentage = 8,
    };
    quib::string_vs<256> m_text;
    int32_t m_iValue = 0;
    float m_fValue = 0.0f;
    float m_fPercentage = 0.0f;
    uint8_t m_uFlags = 0;
};

// Setter operations used by the command handlers; owners may give others meaning.
enum EUIVarOperation : uint32_t
{
    kUIVarStepUp = 1,
    kUIVarStepDown = 2,
    kUIVarSet = 4,
};

using UIVarSetterFn = void (*)(uint32_t operation, SUIVarValue& value);
using UIVarGetterFn = void (*)(SUIVarValue& value);

class IUIHandler
{
  public:
    virtual ~IUIHandler() = default;
    virtual bool Register(const char* name, UIVarSetterFn setter, UIVarGetterFn getter) = 0;
    virtual UIVarSetterFn GetSetter(const char* name) const = 0;
    virtual UIVarGetterFn GetGetter(const char* name) const = 0;
    virtual void Set(const char* name, uint32_t operation, SUIVarValue& value) = 0;
    virtual void Get(const char* name, SUIVarValue& value) = 0;
    virtual void ListNames(quib::vector_vs<quib::string_vs<64>, 80>& out) const = 0;
};

class CUIHandler : public IUIHandler
{
  public:
    static constexpr int kMaxNames = 80;

    struct CVarHandlers
    {
        UIVarSetterFn m_setter;
        UIVarGetterFn m_getter;
    };

    bool Register(const char* name, UIVarSetterFn setter, UIVarGetterFn getter) override;
    UIVarSetterFn GetSetter(const char* name) const override;
    UIVarGetterFn GetGetter(const char* name) const override;
    void Set(const char* name, uint32_t operation, SUIVarValue& value) override;
    void Get(const char* name, SUIVarValue& value) override;
    void ListNames(quib::vector_vs<quib::string_vs<64>, 80>& out) const override;
    int GetCount() const { return m_handlers.size(); }

  private:
    const CVarHandlers* Find(const char* name) const;

    quib::map_os<handle_str<0>, CVarHandlers, kMaxNames> m_handlers;
};

CUIHandler& GetUIHandler();
