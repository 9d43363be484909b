// The transform, attributes, shader-effects, procedural, particle-cloud and movie
// components.
#include "render/ModelComponents.h"

#include <cstring>

#include "collision/EnginePools.h"
#include "gap/Window.h"
#include "render/NodeCaches.h"

namespace
{
// Searches depth first in child order and never tests the start node itself. With children A
// (holding a transform X) and then another X, A fails the name test, the recursion into A finds
// its X, and the sibling X is never reached. The name must not be null, because strcmp reads it;
// the callers below check that.
const Gap::Sg::igTransform* FindNamedTransform(const Gap::Sg::igNode* node, const char* name)
{
    // Nodes that are not groups end the recursion here, and the test is also what makes the cast
    // below valid.
    if (!node || !node->isOfType(&Gap::Sg::igGroup::s_meta)) return nullptr;
    const auto* group = static_cast<const Gap::Sg::igGroup*>(node);
    for (const Gap::Sg::igNode* child : group->getChildren())
    {
        // The type is tested before the name, so a node of another type with the same name does
        // not match, though its children are still searched.
        if (child->isOfType(&Gap::Sg::igTransform::s_meta) && std::strcmp(child->getName(), name) == 0)
            return static_cast<const Gap::Sg::igTransform*>(child);
        if (const Gap::Sg::igTransform* below = FindNamedTransform(child, name)) return below;
    }
    return nullptr;
}

void ToPositionAngles(const Gap::Math::igMatrix44f& matrix, SVec3& position, SVec3& angles)
{
    // The scale is taken out only because decompose yields all three parts; it is dropped, so a
    // scaled matrix gives the same angles and position fields without a trace of its size.
    Gap::Math::igVec3f scale, rotation, translation;
    matrix.decompose(scale, rotation, translation);
    position = {translation.x, translation.y, translation.z};
    angles = {rotation.x, rotation.y, rotation.z};
}
} // namespace

// ---------------------------------------------------------------------------------
// Transform

CModelTransform::CModelTransform()
{
    GetTransformPool().Acquire(m_node);
}

CModelTransform::~CModelTransform()
{
    // The node lets go of the box before either goes back to its pool; otherwise the pooled node
    // would still refer to a box that another model can take.
    if (m_node) m_node->setBound(nullptr);
    GiveBack(GetAABoxPool(), m_box);
    GiveBack(GetTransformPool(), m_node);
}

void CModelTransform::GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const
{
    // One node serves as both ends, so whatever hangs below this component is moved by its matrix.
    top = m_node.get();
    lower = m_node.get();
}

void CModelTransform::SetMatrix(const Gap::Math::igMatrix44f& matrix)
{
    if (m_node) m_node->setMatrix(matrix);
}

void CModelTransform::GetMatrix(Gap::Math::igMatrix44f& out, float seconds) const
{
    // An animation source takes precedence over the node's own matrix, so a matrix given to
    // SetMatrix is not read back here while a source is attached. The source wants whole
    // nanoseconds: 1.5 seconds becomes 1500000000. The product is made in double because a float
    // has too few digits for such counts. Without a source the time has no effect.
    if (const Gap::Sg::igTransformSource* input = m_node ? m_node->getTransformInput() : nullptr)
        input->getMatrix(out, int64_t(double(seconds) * 1e9));
    else if (m_node)
        out = m_node->getMatrix();
    else
        out.makeIdentity();
}

Gap::Math::igMatrix44f ModelMatrixOf(IModel* model)
{
    Gap::Math::igMatrix44f out;
    if (IModelTransform* transform = model ? model->GetTransform() : nullptr)
        transform->GetMatrix(out, 0.0f);
    else
        out.makeIdentity();
    return out;
}

void CModelTransform::SetPositionAnglesScale(const SVec3& position, const SVec3& angles, float scale)
{
    Gap::Math::igMatrix44f s, r, result;
    // Only the diagonal is written next, so the other elements must already be those of the
    // identity.
    s.makeIdentity();
    s.m[0][0] = s.m[1][1] = s.m[2][2] = scale;
    r.makeEulerRotation(angles.x, angles.y, angles.z);
    Gap::Math::igMatrix44f::multiply(result, r, s);
    // The translation is set after the product, so the scale does not touch it: position (10, 0,
    // 0) with scale 2 still ends up at 10, not 20.
    result.setTranslation({position.x, position.y, position.z});
    SetMatrix(result);
}

void CModelTransform::ClearBound()
{
    // Only the node's reference is dropped. The box stays in m_box, and the next SetBound uses it
    // again instead of taking another from the pool.
    if (m_node) m_node->setBound(nullptr);
}

void CModelTransform::SetBound(const SVec3& minimum, const SVec3& maximum)
{
    if (!m_node) return;
    if (!m_box) GetAABoxPool().Acquire(m_box);
    if (!m_box) return;
    m_node->setBound(m_box.get());
    m_box->_min = {minimum.x, minimum.y, minimum.z};
    m_box->_max = {maximum.x, maximum.y, maximum.z};
    // The corners are written anew on every call, since this step replaces them with the
    // transformed box: -1 to 1 on x under a translation of 10 becomes 9 to 11. It uses the node's
    // own matrix at this moment, not an animation source, and a later SetMatrix does not move the
    // bound, so SetBound has to be called again after it.
    m_box->transform(m_node->getMatrix());
}

bool CModelTransform::GetNodeWorldMatrix(const char* name, Gap::Math::igMatrix44f& out) const
{
    // The output is filled before the search, so on false it holds this transform's matrix at time
    // 0, whereas GetNodeLocalMatrix leaves the identity.
    GetMatrix(out, 0.0f);
    const Gap::Sg::igTransform* node = name ? FindNamedTransform(m_node.get(), name) : nullptr;
    if (!node) return false;
    // The product needs its own matrix because the output is also one of the operands.
    Gap::Math::igMatrix44f product;
    Gap::Math::igMatrix44f::multiply(product, out, node->getMatrix());
    out = product;
    return true;
}

bool CModelTransform::GetNodeLocalMatrix(const char* name, Gap::Math::igMatrix44f& out) const
{
    out.makeIdentity();
    const Gap::Sg::igTransform* node = name ? FindNamedTransform(m_node.get(), name) : nullptr;
    if (!node) return false;
    out = node->getMatrix();
    return true;
}

bool CModelTransform::GetNodeWorldPosition(const char* name, SVec3& position, SVec3& angles) const
{
    Gap::Math::igMatrix44f matrix;
    matrix.makeIdentity();
    // Both outputs are written only after the lookup succeeds, so a caller can preload them with
    // defaults.
    if (!GetNodeWorldMatrix(name, matrix)) return false;
    ToPositionAngles(matrix, position, angles);
    return true;
}

bool CModelTransform::GetNodeLocalPosition(const char* name, SVec3& position, SVec3& angles) const
{
    Gap::Math::igMatrix44f matrix;
    if (!GetNodeLocalMatrix(name, matrix)) return false;
    ToPositionAngles(matrix, position, angles);
    return true;
}

// ---------------------------------------------------------------------------------
// Attributes

CModelAttributes::CModelAttributes()
{
    // The set must be taken before the first Need call. Need appends an attribute only at the
    // moment it takes it, so one taken without a set would never join it later.
    GetAttrSetPool().Acquire(m_set);
    Need(m_textureFunction, GetTextureFunctionAttrPool());
    if (m_textureFunction) m_textureFunction->setFunction(Gap::Sg::igTextureFunctionAttr::kModulate);
}

CModelAttributes::~CModelAttributes()
{
    // The set goes back ahead of the attributes it lists. Holders that no setter ever filled are
    // passed along as well, so a new attribute member needs its own line here.
    GiveBack(GetAttrSetPool(), m_set);
    GiveBack(GetPixelShaderBindAttrPool(), m_pixelShader);
    GiveBack(GetVertexShaderBindAttrPool(), m_vertexShader);
    for (int32_t unit = kTextureUnits - 1; unit >= 0; --unit)
    {
        GiveBack(GetTextureStateAttrPool(), m_aTextureStates[unit]);
        GiveBack(GetTextureBindAttrPool(), m_aTextureBinds[unit]);
    }
    GiveBack(GetTextureFunctionAttrPool(), m_textureFunction);
    GiveBack(GetMaterialAttrPool(), m_material);
    GiveBack(GetLightingStateAttrPool(), m_lighting);
    GiveBack(GetBlendStateAttrPool(), m_blendState);
    GiveBack(GetBlendFunctionAttrPool(), m_blendFunction);
    GiveBack(GetAlphaStateAttrPool(), m_alphaState);
    GiveBack(GetAlphaFunctionAttrPool(), m_alphaFunction);
}

// Takes the attribute from its pool on first need and appends it to the set.
template <class R, class P> void CModelAttributes::Need(R& holder, P& pool)
{
    // A filled holder is left alone, which keeps each attribute in the set once however often its
    // setter runs. The pool can leave the holder empty, so callers test it again after this call.
    if (holder) return;
    pool.Acquire(holder);
    if (holder && m_set) m_set->appendAttr(holder.get());
}

void CModelAttributes::GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const
{
    top = m_set.get();
    lower = m_set.get();
}

void CModelAttributes::SetAlphaTest(float reference)
{
    Need(m_alphaFunction, GetAlphaFunctionAttrPool());
    if (m_alphaFunction)
    {
        m_alphaFunction->setRefValue(reference);
        // A pixel passes when its alpha equals or exceeds the reference: with 0.5, an alpha of 0.5
        // is drawn and 0.49 is not. No method of this class switches the test off again.
        m_alphaFunction->setFunction(Gap::Sg::igAlphaFunctionAttr::kGreaterOrEqual);
    }
    Need(m_alphaState, GetAlphaStateAttrPool());
    if (m_alphaState) m_alphaState->setEnabled(true);
}

void CModelAttributes::SetBlendMode(int32_t mode)
{
    using namespace Gap::Display;
    Need(m_blendState, GetBlendStateAttrPool());
    if (m_blendState) m_blendState->setEnabled(mode != 5);
    // Mode 5 leaves before the factors are touched, so a model that has only ever used mode 5 has
    // no blend function attribute in its set.
    if (mode == 5) return;
    struct SFactors
    {
        int32_t m_iSource, m_iDest;
    };
    // Indexed by mode, so the order of the rows matters. The result is source times the first
    // factor plus destination times the second. For a source of 0.8 with alpha 0.5 over 0.4: mode
    // 0 gives 0.4 + 0.2 = 0.6, mode 1 gives 1.2 before clamping, mode 2 gives 0.4 * 0.2 = 0.08,
    // mode 3 gives 0.4 + 0.4 = 0.8 and mode 4 gives 0.8.
    static constexpr SFactors kModes[] = {
        {IG_GFX_BLENDING_FUNCTION_SRC_ALPHA, IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_ALPHA},
        {IG_GFX_BLENDING_FUNCTION_ONE, IG_GFX_BLENDING_FUNCTION_ONE},
        {IG_GFX_BLENDING_FUNCTION_ZERO, IG_GFX_BLENDING_FUNCTION_ONE_MINUS_SRC_COLOR},
        {IG_GFX_BLENDING_FUNCTION_SRC_ALPHA, IG_GFX_BLENDING_FUNCTION_ONE},
        {IG_GFX_BLENDING_FUNCTION_ONE, IG_GFX_BLENDING_FUNCTION_ZERO},
    };
    // The range is checked before the table is read; -1 or 9 blends like mode 0, with blending
    // enabled above.
    const SFactors& factors = mode >= 0 && mode <= 4 ? kModes[mode] : kModes[0];
    Need(m_blendFunction, GetBlendFunctionAttrPool());
    if (m_blendFunction) m_blendFunction->setFunctions(factors.m_iSource, factors.m_iDest);
}

void CModelAttributes::SetLighting(bool on)
{
    // Until the first call the set holds no lighting attribute at all, so switching lighting off
    // is not the same as never calling this.
    Need(m_lighting, GetLightingStateAttrPool());
    if (m_lighting) m_lighting->setEnabled(on);
}

// Each colour goes to its own material colour, in argument order.
void CModelAttributes::SetMaterial(const float (&diffuse)[4], const float (&ambient)[4],
                                   const float (&emission)[4], const float (&specular)[4], float shininess)
{
    Need(m_material, GetMaterialAttrPool());
    if (!m_material) return;
    m_material->setDiffuse(diffuse);
    m_material->setAmbient(ambient);
    m_material->setEmission(emission);
    m_material->setSpecular(specular);
    m_material->setShininess(shininess);
}

// No engine texture objects exist yet: the texture cache record's handle is what is bound.
void CModelAttributes::SetTexture(uint32_t texture, int16_t unit)
{
    if (unit < 0 || unit >= kTextureUnits) return;
    Need(m_aTextureStates[unit], GetTextureStateAttrPool());
    if (m_aTextureStates[unit])
    {
        m_aTextureStates[unit]->setUnit(unit);
        // The unit is enabled whatever the multi-texture switch says, so SetMaterialFlag belongs
        // after the textures are set.
        m_aTextureStates[unit]->setEnabled(true);
    }
    Need(m_aTextureBinds[unit], GetTextureBindAttrPool());
    if (m_aTextureBinds[unit]) m_aTextureBinds[unit]->setTexture(unit, int32_t(texture));
}

void CModelAttributes::SetMaterialFlag(uint32_t flag, bool multiTexture)
{
    m_uMaterialFlag = flag;
    m_bMultiTexture = multiTexture;
    // Starts at 1 because unit 0 draws in either case. Only states that already exist are changed;
    // units never given a texture stay without one.
    for (int32_t unit = 1; unit < kTextureUnits; ++unit)
        if (m_aTextureStates[unit]) m_aTextureStates[unit]->setEnabled(multiTexture);
}

uint32_t CModelAttributes::GetTexture(int16_t unit) const
{
    // A unit that SetMaterialFlag has switched off still reports its texture, because only the
    // binding is looked at, not the state.
    if (unit < 0 || unit >= kTextureUnits || !m_aTextureBinds[unit]) return 0;
    return uint32_t(m_aTextureBinds[unit]->getTexture());
}

void CModelAttributes::SetShader(const Gap::Sg::igAttrSet& shaderAttrs)
{
    // Of several bindings of one kind the last one wins, and a kind the shader lacks leaves the
    // program set earlier in place.
    for (int i = 0; i < shaderAttrs.getAttrCount(); ++i)
    {
        const Gap::Sg::igAttr* attr = shaderAttrs.getAttr(i);
        if (!attr) continue;
        if (attr->isOfType(&Gap::Sg::igVertexShaderBindAttr::s_meta))
        {
            Need(m_vertexShader, GetVertexShaderBindAttrPool());
            if (m_vertexShader)
                m_vertexShader->setProgram(static_cast<const Gap::Sg::igShaderBindAttr*>(attr)->getProgram());
        }
        else if (attr->isOfType(&Gap::Sg::igPixelShaderBindAttr::s_meta))
        {
            Need(m_pixelShader, GetPixelShaderBindAttrPool());
            if (m_pixelShader)
                m_pixelShader->setProgram(static_cast<const Gap::Sg::igShaderBindAttr*>(attr)->getProgram());
        }
    }
}

// ---------------------------------------------------------------------------------
// Shader effects

// A node from the pool keeps the alpha, specular and shininess of its last model; a new
// model starts opaque without specular.
CModelShaderFx::CModelShaderFx()
{
    GetShaderFxPool().Acquire(m_node);
    if (!m_node) return;
    // Only the fourth component is reset; the first three stay as the node came from the pool.
    m_node->m_afRGBA[3] = 1.0f;
    for (float& value : m_node->m_afSpecular)
        value = 0.0f;
    m_node->m_fShininess = 0.0f;
}

CModelShaderFx::~CModelShaderFx()
{
    GiveBack(GetShaderFxPool(), m_node);
}

void CModelShaderFx::GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const
{
    top = m_node.get();
    lower = m_node.get();
}

// ---------------------------------------------------------------------------------
// Procedural geometry, particle cloud, movie

// The particle system's transform is made in game pool 3, outside the node pools.
CModelParticleCloud::CModelParticleCloud()
{
    CreateTransformInPool(m_node, 3);
    CreateGeometryInPool(m_geometry, 3);
    CreateParticleSpritesAttrInPool(m_sprites, 3);
    // The parts are joined only when all three exist. After a failure the top node may still be
    // there, with nothing below it.
    if (!m_node || !m_geometry || !m_sprites) return;
    // The drawable is given pointers to data inside the cloud's system rather than a snapshot, so
    // they have to be cleared before the cloud goes.
    if (m_cloud.HasSystem())
        m_sprites->setSource(&m_cloud.GetSystem().m_array, &m_cloud.GetSystem().m_attr, m_geometry.get());
    m_sprites->setCount(m_cloud.GetCount());
    m_geometry->appendAttr(m_sprites.get());
    m_node->appendChild(m_geometry.get());
}

CModelParticleCloud::~CModelParticleCloud()
{
    // This has to happen in the destructor body: m_cloud is declared last and so is destroyed
    // first among the members, while the drawable still exists.
    if (m_sprites) m_sprites->setSource(nullptr, nullptr, nullptr);
    if (m_geometry)
    {
        // The geometry drops the drawable before it is reset. These objects did not come from the
        // node pools, so there is no GiveBack; the smart pointers release them after this body.
        m_geometry->removeAllAttrs();
        ResetSceneNode(*m_geometry);
    }
    if (m_node) ResetSceneNode(*m_node);
}

void CModelParticleCloud::GetNodes(Gap::Sg::igNode*& top, Gap::Sg::igGroup*& lower) const
{
    top = m_node.get();
    // With no lower node, this component offers no place for another to hang under it.
    lower = nullptr;
}
