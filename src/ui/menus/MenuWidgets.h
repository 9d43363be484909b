// The 3D and small widgets of the menus: the model widget (a model at the item's place,
// parked behind the invisible placeholder while hidden, its animation driven from the menu
// clock, animation records or a variable), the effect widget, the character stage, the
// bar, the on/off text, the light that feeds menu frame 1's light slots, and the
// scrolling text box.
#pragma once
#include <cstdint>

#include "actors/BoltOn.h"
#include "quib/string.h"
#include "render/Model.h"
#include "ui/menus/MenuItem.h"

struct SCharacterRecord;

// The placeholder every model widget shows while it has nothing to show.
constexpr const char* kMenuInvisibleModel = "ui/models/m_invis.igb";

class CMenuItemModel : public CMenuItem
{
  public:
    CMenuItemModel() = default;
    ~CMenuItemModel() override;
    CMenuItemModel* AsModel() override { return this; }
    void SetHidden(bool hidden) override;
    void ReleaseResources() override;
    void Update() override;
    // The variable's fraction as the animation phase.
    void UpdateFromGameVar() override;
    void ReadAttributes(const XmlbNode* element) override;
    bool RestartModelAnim(float start) override;
    void ApplyModelAnim(const SMenuModelAnim& anim) override;

    // Loads the model (group 14) and puts it in the scene; without a holder the parked
    // model is released first (and loaded again while hidden). False when it does not load.
    bool LoadModel(const char* name, CSafePtr<IModel>* previous) override;
    // Puts the model in the scene (the invisible placeholder instead while hidden, the given
    // model then released); the model that stood there goes to the holder, else released.
    bool SetModel(CSafePtr<IModel>& model, CSafePtr<IModel>* previous) override;
    void DriveModelAnim();
    bool SetNamedModel(CSafePtr<IModel>& model, CSafePtr<IModel>* previous, handle_str<2> name);

    IModel* GetModel() const { return m_model; }
    IModel* GetParkedModel() const { return m_parkedModel; }
    const char* GetModelName() const { return m_modelName.c_str(); }
    const char* GetParkedName() const { return m_parkedName.c_str(); }
    float GetAnimPhase() const { return m_fAnimPhase; }
    void SetAnimPhase(float phase) { m_fAnimPhase = phase; }
    uint8_t GetAnimLoopPhase() const { return m_uAnimLoopPhase; }

  protected:
    // The model's animation controller when it has an animation of positive length.
    class IRigidAnimCtrl* GetAnim() const;
    // Hangs the model in menu frame 1 at the menu scene's node named like the item.
    void PlaceInScene(IModel* model);
    // Whether the menu's own scene has a node named like the item.
    bool HasOwnSceneNode() const;

    CSafePtr<IModel> m_model;
    CSafePtr<IModel> m_parkedModel;
    handle_str<2> m_modelName, m_parkedName;
    float m_fModelTime = 0.0f;
    float m_fAnimPhase = -1.0f;
    float m_fAnimDelay = 0.0f;
    uint16_t m_uAnimBlendSpeed = 65;
    uint16_t m_uAnimDelayMin = 0, m_uAnimDelayMax = 0;
    uint8_t m_uAnimLoopPhase = 0;
    uint8_t m_uAnimTargetPhase = 255;
    bool m_bInOwnScene = false;
};

class CMenuItemEffect : public CMenuItemModel
{
  public:
    void Update() override;
    void ReadAttributes(const XmlbNode* element) override;
    uint32_t GetEffectId() const { return m_uEffectId; }
    float GetNextPlay() const { return m_fNextPlay; }

  private:
    uint32_t m_uEffectId = 0;
    float m_fNextPlay = 0.0f;
    uint32_t m_uEffectHandle = 0xFFFFFFFFu;
};

class CMenuItemActorModel : public CMenuItem
{
  public:
    static constexpr int32_t kMenuSlot = 12;
    CMenuItemActorModel() = default;
    ~CMenuItemActorModel() override;

    CMenuItemActorModel* AsActorModel() override { return this; }
    void SetHidden(bool hidden) override;
    void Update() override;
    void ReadAttributes(const XmlbNode* element) override;

    // Shows the character of the record for the character slot (8 to 11, -1 for the menu
    // slot); false when the record is already shown.
    bool SetCharacter(const SCharacterRecord* record, int32_t slot);
    // The actor out of the scene and released.
    void ReleaseModel();
    // Everything the item holds let go: the bolt-ons and the actor (the zone change's
    // release of the team screen's stage models).
    void ReleaseMenuModel();
    // Plays the animation (an unknown name plays "idle") from menu time + start, blended
    // over the blend time when above 0.
    void PlayAnim(const char* name, float start, float blend);
    float GetAnimLength() const;
    void GetPosition(SVec3& out) const;
    void SetPosition(const SVec3& position);

    IModel* GetActorModel() const { return m_actor; }
    const SCharacterRecord* GetRecord() const { return m_pRecord; }
    const char* GetAnimName() const { return m_animName.c_str(); }
    const CBoltOn* GetBoltOns() const { return m_aBoltOns; }
    bool IsAttached() const { return m_bAttached; }

  private:
    void AttachActor();

    CSafePtr<IModel> m_actor;
    CSafePtr<IModel> m_placeholder;
    handle_str<2> m_animName;
    CBoltOn m_aBoltOns[CBoltOn::kSlots];
    float m_fNextFxTime = 0.0f;
    const SCharacterRecord* m_pRecord = nullptr;
    int32_t m_iSlot = kMenuSlot;
    bool m_bAttached = false;
};

class CMenuItemBar : public CMenuItemText
{
  public:
    void Update() override;
    void UpdateFromGameVar() override;
    void ReadAttributes(const XmlbNode* element) override;
    // The fill fraction, -1 until the variable is read or a value is given.
    float GetFill() const { return m_fFill; }
    void SetValue(float value) override { m_fFill = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    // What the last frame drew: the 3D bar's value in percent (-1 for none) and the flat
    // bar's width (-1 for none).
    int32_t GetDrawnPercent() const { return m_iDrawnPercent; }
    float GetDrawnWidth() const { return m_fDrawnWidth; }

  private:
    float m_fFill = -1.0f;
    int32_t m_iDrawnPercent = -1;
    float m_fDrawnWidth = -1.0f;
    CSafePtr<IModel> m_placeholder;
    uint8_t m_uSkew = 0;
    uint8_t m_uColorIndex = 0;
    bool m_b3DBar = false;
};

class CMenuItemBinary : public CMenuItemText
{
  public:
    CMenuItemBinary();
    void UpdateFromGameVar() override;
    void ReadAttributes(const XmlbNode* element) override;

  private:
    handle_str<2> m_trueText, m_falseText;
};

class CMenuItemLight : public CMenuItem
{
  public:
    ~CMenuItemLight() override;
    void UpdateState() override;
    void ReadAttributes(const XmlbNode* element) override;
    void UpdateLight();
    // The slot the last write went to (-1 before any), and the colour in use.
    int32_t GetLastSlot() const { return m_iLastSlot; }
    const float* GetCurrentColour() const { return m_afCurrent; }
    int32_t GetLightType() const { return m_iLightType; }
    // The attenuation the light is given.
    void GetAttenuation(float (&out)[3]) const;

  private:
    float m_afAmbient[4] = {};
    float m_afDiffuse[4] = {};
    float m_afTarget[4] = {};
    float m_afCurrent[4] = {};
    float m_afAttenuation[3] = {};
    float m_fRadius = 0.0f;
    int32_t m_iLightType = 2;
    int32_t m_iLastSlot = -1;
    CSafePtr<IModel> m_placeholder;
    bool m_bReady = false;
    bool m_bActorLight = false;
};

class CMenuItemTextBox : public CMenuItemText
{
  public:
    static constexpr int32_t kBuffers = 4;
    static constexpr int32_t kBufferSize = 2000;
    using SBuffer = quib::string_vs<kBufferSize>;

    ~CMenuItemTextBox() override;
    CMenuItemTextBox* AsTextBox() override { return this; }
    void SetHidden(bool hidden) override;
    void Update() override;
    void OnMenuClosed() override { ClearArrows(); }
    void ReadAttributes(const XmlbNode* element) override;
    void SetText(const char* text) override;
    const char* GetText() const override;

    // Moves the window of shown lines; true when the first shown line changed.
    bool Scroll(int32_t lines);
    bool IsScrollable() const;
    void UpdateArrows();
    // The rectangle, then the line metrics from the style's font (or "line_height").
    void UpdateRectFromModel() override;
    // The shown window: its first character's offset and its character count.
    void FindWindow(int32_t& start, int32_t& count) const;

    int32_t GetScrollLine() const { return m_iScrollLine; }
    int32_t GetVisibleLines() const { return m_iVisibleLines; }
    bool HasBuffer() const { return m_pText != nullptr; }
    uint8_t GetArrowFlags() const { return m_uArrowFlags; }
    IModel* GetDownArrow() const { return m_downArrow; }
    IModel* GetUpArrow() const { return m_upArrow; }
    IModel* GetTextModel() const { return m_textModel; }
    // Buffers in use, for tests.
    static int32_t GetBuffersInUse();

  private:
    void ClearArrows();
    void LoadArrows(const char* name);
    bool TakeBuffer();
    // The text given while the box held no buffer moves into one when it can.
    void AdoptPendingText();

    SBuffer* m_pText = nullptr;
    int32_t m_iScrollLine = 0;
    int32_t m_iVisibleLines = 0;
    float m_fLineHeight = 0.0f;
    // The width the text was last wrapped in.
    int16_t m_iWrapWidth = -1;
    CSafePtr<IModel> m_upArrow, m_downArrow;
    // The procedural model that shows the box's generator in menu frame 0.
    CSafePtr<IModel> m_textModel;
    uint8_t m_uArrowFlags = 0;
    int8_t m_iParallelogram = 0;
};
