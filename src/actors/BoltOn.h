// One bolt-on slot of an actor: a model hung on a bone of the actor's model. The weapon
// code uses slot 1 for the weapon model and slot 3 for its accessory.
#pragma once
#include <cstdint>

class IModel;

class CBoltOn
{
  public:
    CBoltOn() = default;
    ~CBoltOn() { Detach(); }
    CBoltOn(const CBoltOn&) = delete;
    CBoltOn& operator=(const CBoltOn&) = delete;

    // Makes the slot's model from a model name under the package category; false when no
    // model can be made.
    bool Attach(const char* model, uint32_t category);
    // Hangs the slot's model on the bone of the actor's model; false when it cannot.
    bool PlayAnim(IModel* actorModel, int32_t bone);
    // Releases the slot's model.
    void Detach();
    bool IsAttached() const { return m_pModel != nullptr; }
    IModel* GetModel() const { return m_pModel; }
    // Gives the model up to the caller; the slot forgets it.
    IModel* TakeModel();
    // Makes the model the slot's own, detaching a different one first.
    void Bind(IModel* model);

  private:
    IModel* m_pModel = nullptr;
};
