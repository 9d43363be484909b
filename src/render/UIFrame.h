// Interface frames: live instances of interface scene files (under "ui/" or "hud/") with
// their own root and animation clock, whose item slots (user-info nodes naming an
// "ItemName") each hold a model that the menus swap by index or by name. At most five
// frames exist at a time, in one handle-checked pool.
#pragma once
#include <cstdint>

#include "core/HandlePool.h"
#include "core/HandleStr.h"
#include "gap/Sg.h"
#include "render/Model.h"
#include "render/RigidAnim.h"
#include "render/scenelib/DataPumpDriver.h"

class IUIFrame
{
  public:
    virtual ~IUIFrame() = default;
    virtual IRigidAnimCtrl* GetAnimCtrl() = 0;
    virtual int32_t GetItemCount() const = 0;
    // False for an index outside the items; the model may be null.
    virtual bool GetItemModel(int32_t index, IModel*& out) const = 0;
    // The model of the first item of exactly that name (letter case counts).
    virtual bool FindItemModel(const char* name, IModel*& out) const = 0;
    // "" for an empty name, null for an index outside the items.
    virtual const char* GetItemName(int32_t index) const = 0;
    // Puts the model in the item's place and hands back the one that was there (the
    // caller owns it then). False, nothing changed, for a null model, a bad index or a
    // model whose node hangs somewhere already.
    virtual bool SetItemModel(int32_t index, IModel* model, CSafePtr<IModel>& previous) = 0;
    virtual bool SetItemModelByName(const char* name, IModel* model, CSafePtr<IModel>& previous) = 0;
    // The frame's root, which a playfield hangs in its graph to show the frame.
    virtual Gap::Sg::igAttrSet* GetRoot() const = 0;
    // The paths to the cameras of the frame's scene (null for none).
    virtual Gap::Sg::igGraphPathList* GetObjectList() const = 0;
};

struct SIGBInfo;

class CUIFrame final : public IUIFrame
{
  public:
    static constexpr int32_t kMaxItems = 250;
    // Builds the frame's graph over the record's scene: root, time transform, a data-pump
    // driver when the scene has pumps, the scene.
    explicit CUIFrame(SIGBInfo& record);
    ~CUIFrame() override;
    CUIFrame(const CUIFrame&) = delete;
    CUIFrame& operator=(const CUIFrame&) = delete;

    IRigidAnimCtrl* GetAnimCtrl() override { return &m_anim; }
    int32_t GetItemCount() const override { return m_iItems; }
    bool GetItemModel(int32_t index, IModel*& out) const override;
    bool FindItemModel(const char* name, IModel*& out) const override;
    const char* GetItemName(int32_t index) const override;
    bool SetItemModel(int32_t index, IModel* model, CSafePtr<IModel>& previous) override;
    bool SetItemModelByName(const char* name, IModel* model, CSafePtr<IModel>& previous) override;
    Gap::Sg::igAttrSet* GetRoot() const override { return m_root.get(); }
    Gap::Sg::igGraphPathList* GetObjectList() const override { return m_objectList.get(); }

    // Finds the item slots and puts a model in each (models' scenes loaded in the pool).
    void BuildItems(uint32_t poolId);
    // The node standing in item index's place now (tests).
    Gap::Sg::igTransform* GetSlotNode(int32_t index) const;

  private:
    struct SItem
    {
        CSafePtr<IModel> model;
        handle_str<2> name;
    };
    int32_t FindItem(const char* name) const;

    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_root;
    CRigidAnimCtrl m_anim;
    Gap::igSmartPointer<Tolan::SceneLib::tolanDataPumpDriver> m_dataPump;
    Gap::igSmartPointer<Gap::Sg::igNode> m_scene;
    Gap::igSmartPointer<Gap::Sg::igGraphPathList> m_objectList;
    SItem m_items[kMaxItems];
    int32_t m_iItems = 0;
    // Entry k: the node in item k's place now, and the slot's own transform, which goes
    // back there when the frame goes, so that the shared scene keeps its slots.
    Gap::igSmartPointer<Gap::Sg::igTransform> m_slotNodes[kMaxItems];
    Gap::igSmartPointer<Gap::Sg::igTransform> m_slotTransforms[kMaxItems];
};

using UIFramePool = CSafeResMgr<IUIFrame, CUIFrame, 5>;
// Builds the frame pool (start-up); a second call changes nothing.
void ConstructUIFrameMgr();
UIFramePool& GetUIFrameMgr();
// A frame of the scene file of the key ("<pool>:<path>"), loading the file when it is not
// known; null when it cannot be loaded or five frames exist.
IUIFrame* CreateUIFrame(const char* key);
// Destroys the frame (when it is one of the pool's) and sets the pointer to null.
void ReleaseUIFrame(IUIFrame*& frame);
// Takes the frame's root out of the group that holds it.
void DetachFrameRoot(IUIFrame* frame);
