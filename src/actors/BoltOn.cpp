// The bolt-on slot's model: made, hung on a bone, handed over and released.
#include "actors/BoltOn.h"

#include <cstdio>

#include "render/Model.h"

bool CBoltOn::Attach(const char* model, uint32_t category)
{
    Detach();
    if (!model || !model[0]) return false;
    m_pModel = CreateModel(GetRigidModelPolicy());
    if (!m_pModel) return false;
    char key[256];
    snprintf(key, sizeof(key), "%u:%s", category, model);
    m_pModel->LoadScene(key);
    return true;
}

bool CBoltOn::PlayAnim(IModel* actorModel, int32_t bone)
{
    return m_pModel && actorModel && actorModel->AttachToBone(bone, m_pModel, nullptr);
}

void CBoltOn::Detach()
{
    if (m_pModel) ReleaseModel(m_pModel);
    m_pModel = nullptr;
}

IModel* CBoltOn::TakeModel()
{
    IModel* model = m_pModel;
    if (model && model->IsOnBone()) model->Detach();
    m_pModel = nullptr;
    return model;
}

void CBoltOn::Bind(IModel* model)
{
    if (model == m_pModel) return;
    Detach();
    m_pModel = model;
}
