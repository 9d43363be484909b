// The keyboard as a controller of the logical actions: four key slots per action, a
// default and a custom table chosen by the binding set, the rebind lock, the glyph of
// each action's first key, and the 23 rows of the options menu's bindable controls.
// The keyboard serves one player and writes that player's gamepad each frame.
#pragma once
#include <cstdint>

#include "input/Controller.h"
#include "input/InputTables.h"

namespace Gap::Display
{
class igKeyboardInputDevice;
}
class CInput;

class CKeyboardController final : public CControllerBase
{
  public:
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kBindableRows = 23;
    // A slot holding this code has no key; codes 1 to 7 cannot be bound.
    static constexpr int32_t kEmptyKey = 7;
    static constexpr int32_t kMaxKeyCode = 255;

    CKeyboardController();

    float GetAxis(int32_t) const override { return 0.0f; }
    void SetAxis(int32_t, float) override {}
    void LoadMapping(const char* platform) override;
    bool SwapActions(int32_t, int32_t) override { return true; }
    uint32_t GetActionIcon(int32_t action) const override;
    // The keyboard's player (the player the input map gives for the keyboard device).
    int32_t GetIndex() const override;

    // The frame: keys of the chosen table held on the device drive the player's pad.
    void Update(const Gap::Display::igKeyboardInputDevice* device, CInput& input);
    // The button actions (4 and up) whose keys of the table in use are down on the device,
    // whatever player the keyboard serves (none before a controller is chosen).
    uint32_t GetDeviceActions(const Gap::Display::igKeyboardInputDevice* device) const;

    int32_t GetPlayer() const { return m_iPlayer; }
    void SetPlayer(int32_t player) { m_iPlayer = player; }
    void SetPressIndex(int32_t index) { m_iIndex = index; }
    int32_t GetBindingSet() const { return m_iBindingSet; }
    // Takes 0 (default table) or 1 (custom table); other values change nothing.
    void SetBindingSet(int32_t set);
    bool IsRebindLocked() const { return m_bRebindLock; }

    // The key of a slot in the table in use: 0xFFFFFFFF (-1) for a slot outside 0..3,
    // 0 for an action outside 0..29.
    int32_t GetKey(int32_t action, int32_t slot) const;
    // Writes a custom slot and locks rebinding until every bound key is up.
    void SetKey(int32_t action, int32_t slot, int32_t key);
    float GetKeyValue(int32_t action, int32_t slot) const;

    // The bindable rows: their action (30 outside 0..22), label (0) and first key slot
    // (2 for the second row of an action, else 0).
    static int32_t GetRowAction(int32_t row);
    static uint32_t GetRowLabel(int32_t row);
    static int32_t GetRowSlot(int32_t row, int32_t slot);
    // The glyph number of a key code (0 when the table has none).
    static uint32_t GetKeyGlyph(int32_t key);
    // The keyboard glyphs are codes the fonts do not draw: a glyph's key as a label the
    // fonts can show ("[A]", "[Enter]"). False (out untouched) for a code of no key.
    static bool FormatGlyphLabel(uint32_t glyph, char* out, int32_t size);

  protected:
    int32_t GetPressIndex() const override { return m_iIndex; }

  private:
    void UpdateGlyph(int32_t action);
    const int32_t (&Table() const)[IController::kActions][kSlots];

    int32_t m_iPlayer = -1;
    int32_t m_iBindingSet = 0;
    bool m_bRebindLock = false;
    SKeyboardTables m_tables = {nullptr, nullptr};
    int32_t m_aiCustom[IController::kActions][kSlots] = {};
    float m_afValue[IController::kActions][kSlots] = {};
    int32_t m_aiDefault[IController::kActions][kSlots] = {};
    uint32_t m_auGlyph[IController::kActions] = {};
};
