// Shader constants and shader-parameter attributes.
#include "gap/ShaderParams.h"

#include <cstring>

#include "gap/Window.h"

namespace Gap::Sg
{
// Shader constants carry a name and a value, and applying one uploads the value through a handle
// that the visual context gives for the name. The handle is cached in the constant: setName drops
// it and handleOn fetches it again when needed. The parameters attribute owns a reference to each
// appended constant and applies them in order of appending.
Core::igMetaObject igShaderConstant::s_meta("igShaderConstant", nullptr, sizeof(igShaderConstant), nullptr);
Core::igMetaObject igShaderConstantBool::s_meta("igShaderConstantBool", &igShaderConstant::s_meta,
                                                sizeof(igShaderConstantBool),
                                                Core::igCreateMetaInstance<igShaderConstantBool>);
Core::igMetaObject igShaderConstantVector::s_meta("igShaderConstantVector", &igShaderConstant::s_meta,
                                                  sizeof(igShaderConstantVector),
                                                  Core::igCreateMetaInstance<igShaderConstantVector>);
Core::igMetaObject igShaderParametersAttr::s_meta("igShaderParametersAttr", &igAttr::s_meta,
                                                  sizeof(igShaderParametersAttr),
                                                  Core::igCreateMetaInstance<igShaderParametersAttr>);

bool igShaderConstant::setName(const char* name)
{
    if (!name || !name[0]) return false;
    const size_t length = std::strlen(name);
    // An overlong name is refused, not cut, and the old name and handle stay. The copy includes
    // the terminator, so m_name needs kMaxName + 1 bytes.
    if (length > size_t(kMaxName)) return false;
    std::memcpy(m_name, name, length + 1);
    // The cached handle belongs to the old name; -1 makes the next handleOn look up the new one.
    m_handleContext = 0;
    m_handle = -1;
    return true;
}

int32_t igShaderConstant::handleOn(Display::igVisualContext* context) const
{
    // One handle is kept, for one context serial. Drawing on serial 1, then 2, then 1 again costs
    // three lookups. A negative result is not taken as cached, so it is asked for again on the
    // next call.
    if (m_handle < 0 || m_handleContext != context->getInstanceSerial())
    {
        m_handle = context->getShaderConstantHandle(m_name);
        m_handleContext = context->getInstanceSerial();
    }
    return m_handle;
}

void igShaderConstant::apply(Display::igVisualContext*) const {}

igShaderConstantBool* igShaderConstantBool::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igShaderConstantBool*>(s_meta.create(pool));
}

void igShaderConstantBool::apply(Display::igVisualContext* context) const
{
    if (!context || !getName()[0]) return;
    context->setShaderConstantBool(handleOn(context), m_value);
}

igShaderConstantVector* igShaderConstantVector::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igShaderConstantVector*>(s_meta.create(pool));
}

void igShaderConstantVector::setValue(const float value[4])
{
    // Null leaves the old value in place. The parameter is really a pointer, so the size comes
    // from the member.
    if (value) std::memcpy(m_value, value, sizeof(m_value));
}

void igShaderConstantVector::apply(Display::igVisualContext* context) const
{
    if (!context || !getName()[0]) return;
    context->setShaderConstantVector(handleOn(context), m_value);
}

igShaderParametersAttr* igShaderParametersAttr::instantiateFromPool(Core::igMemoryPool* pool)
{
    return static_cast<igShaderParametersAttr*>(s_meta.create(pool));
}

igShaderParametersAttr::~igShaderParametersAttr()
{
    while (m_count > 0)
    {
        // The slot is emptied before the release, so the list never holds a constant it has given
        // up.
        igShaderConstant* constant = m_constants[--m_count];
        m_constants[m_count] = nullptr;
        constant->release();
    }
}

bool igShaderParametersAttr::appendConstant(igShaderConstant* constant)
{
    // A refused constant gains no reference. Duplicates are accepted, each with its own slot and
    // reference.
    if (!constant || m_count >= kMaxConstants) return false;
    constant->addRef();
    m_constants[m_count++] = constant;
    return true;
}

igShaderConstant* igShaderParametersAttr::findConstant(const char* name) const
{
    // A null name ends the loop at once. Among equal names the earliest appended is returned,
    // without an added reference.
    for (int i = 0; name && i < m_count; ++i)
        if (std::strcmp(m_constants[i]->getName(), name) == 0) return m_constants[i];
    return nullptr;
}

void igShaderParametersAttr::apply(Display::igVisualContext* context) const
{
    for (int i = 0; i < m_count; ++i)
        m_constants[i]->apply(context);
}
} // namespace Gap::Sg
