// The conversation system: branching dialogues loaded from the zone's conversation files,
// started by scripts, shown in the HUD's conversation panel and steered with the menu
// controls; it keeps which responses were chosen (per zone) and which run-once starts ran.
#pragma once
#include <cstdint>

#include "quib/string.h"
#include "render/Model.h"
#include "script/conversation/ConversationFile.h"

// Splits dialogue control into an abstract interface for callers and one final class that holds
// the state. Conversations are loaded by name, started by name with an activator and an owner,
// moved on by Update with the game time and closed by EndConversation. Yes/no state is packed into
// two flag bytes, read and written by small inline methods. Page lines, prompt and tag sit in
// fixed buffers inside the object, so their sizes bound what the panel can hold. One shared
// instance is reached through GetConversationSystem and ended by DestroyConversationSystem.
class CActor;
class CEntity;
class CTextPane;
class XmlbDocument;
class XmlbNode;

// Callers that hold this type depend on none of the panel or file details below. A new operation
// has to be added here as well as in CConversationSystem before such callers can use it.
class IConversationSystem
{
  public:
    virtual ~IConversationSystem() = default;
    virtual void InitPanel() = 0;
    virtual void ReleasePanel() = 0;
    virtual void EndConversation() = 0;
    virtual void Update(float gameTime) = 0;
    virtual void LoadFile(const char* name) = 0;
    virtual void StartConversation(const char* name, CEntity* activator, CEntity* owner) = 0;
    virtual void SelectResponse(int32_t position) = 0;
    virtual void StopVoice() = 0;
    virtual bool IsActive() const = 0;
    virtual void SetResponseAllowed(bool allowed) = 0;
    virtual void ClearResponseBit(int32_t n) = 0;
    virtual void DisallowCurrentResponse() = 0;
    virtual void Reset() = 0;
    virtual void SetStartAllowed(bool allowed) = 0;
    virtual bool IsStartAllowed() const = 0;
    virtual bool IsAIEnabled() const = 0;
    virtual void SetCameraTarget(const uint32_t* handle) = 0;
    virtual const uint32_t* GetCameraTarget() const = 0;
    virtual const uint8_t* GetRunOnceBits() const = 0;
    virtual void SetRunOnceBits(const uint8_t* bits) = 0;
    virtual void ClearRunOnceBits() = 0;
    virtual bool IsRunning() const = 0;
    virtual void UseSmallTextStore() = 0;
    virtual void UseLargeTextStore() = 0;
    virtual void RequestTextStore(bool large, bool force) = 0;
    virtual void StoreChosenResponses(bool write) = 0;
    virtual void SetAcceptEnabled(bool enabled) = 0;
};

class CConversationSystem final : public IConversationSystem
{
  public:
    // Sizes both m_aFileKeys and m_apFiles, which are read side by side, so the two arrays grow
    // together when this changes.
    static constexpr int32_t kMaxFiles = 32;
    // 40 bytes give 320 bits. GetRunOnceBits hands out the array without a length, so whoever
    // copies the bits has to use this constant.
    static constexpr int32_t kRunOnceBytes = 40;
    static constexpr int32_t kPageLines = 15;
    // Counts characters without the closing zero. The buffers built on it are declared one longer,
    // 513 bytes for 512 characters.
    static constexpr int32_t kTextChars = 512;
    static constexpr float kRowHeight = 16.0f;

    CConversationSystem();
    ~CConversationSystem() override;

    void InitPanel() override;
    void ReleasePanel() override;
    void EndConversation() override;
    void Update(float gameTime) override;
    void LoadFile(const char* name) override;
    void StartConversation(const char* name, CEntity* activator, CEntity* owner) override;
    void SelectResponse(int32_t position) override;
    void StopVoice() override;
    // Tests m_uFlagsA, while the two response and start permissions below live in m_uFlagsB. The
    // flag constants of the two bytes overlap in value, so a constant tested against the wrong
    // byte compiles and reads another flag.
    bool IsActive() const override { return (m_uFlagsA & kActive) != 0; }
    void SetResponseAllowed(bool allowed) override { SetFlagB(kResponseAllowed, allowed); }
    bool IsResponseAllowed() const { return (m_uFlagsB & kResponseAllowed) != 0; }
    void ClearResponseBit(int32_t n) override;
    void DisallowCurrentResponse() override;
    void Reset() override;
    void SetStartAllowed(bool allowed) override { SetFlagB(kStartAllowed, allowed); }
    bool IsStartAllowed() const override { return (m_uFlagsB & kStartAllowed) != 0; }
    bool IsAIEnabled() const override { return (m_uFlagsA & kAiEnabled) != 0; }
    // Copies the handle value, so the caller's variable need not outlive the call. A null pointer
    // stores 0.
    void SetCameraTarget(const uint32_t* handle) override { m_uCameraTarget = handle ? *handle : 0u; }
    // Gives the address of the member itself, so the pointer is not null even when no target is
    // set; the value behind it is then 0. A later SetCameraTarget shows through a pointer already
    // handed out.
    const uint32_t* GetCameraTarget() const override { return &m_uCameraTarget; }
    // Points at the live array, not a copy: bits changed later are seen through it, and it lasts
    // as long as this object.
    const uint8_t* GetRunOnceBits() const override { return m_auRunOnce; }
    void SetRunOnceBits(const uint8_t* bits) override;
    void ClearRunOnceBits() override;
    // Another name for IsActive; both read kActive, so the two cannot disagree.
    bool IsRunning() const override { return IsActive(); }
    // Shorthand for SelectConvTextStore with a fixed size. It does not touch m_bLargeStoreWanted
    // or m_iStoreRequests here.
    void UseSmallTextStore() override { SelectConvTextStore(false); }
    void UseLargeTextStore() override { SelectConvTextStore(true); }
    void RequestTextStore(bool large, bool force) override;
    void StoreChosenResponses(bool write) override;
    void SetAcceptEnabled(bool enabled) override { SetFlagB(kAcceptEnabled, enabled); }

    // Registers the name and reads the file from a document already in memory (tools,
    // tests); nothing when the name is loaded or 32 files are.
    void LoadFileFrom(const char* name, const XmlbDocument& document);
    // Reads for tests and the status of the panel.
    CConversationFile* FindFile(const char* name);
    int32_t GetFileCount() const { return m_iFiles; }
    // The index is a position in the name order, so it holds until a file whose name sorts earlier
    // is inserted.
    int32_t GetFileIndex(const CConversationFile* file) const;
    CConversationFile* GetCurrentFile();
    uint32_t GetCurrentLine() const { return m_uCurrentLine; }
    int32_t GetSelected() const { return m_iSelected; }
    int32_t GetShownCount() const { return m_iShownCount; }
    uint32_t GetPendingChoice() const { return m_uPendingChoice; }
    bool IsEndPending() const { return (m_uFlagsA & kEndPending) != 0; }
    bool IsPanelReady() const { return (m_uFlagsA & kPanelReady) != 0; }
    float GetNextStartTime() const { return m_fNextStartTime; }
    float GetInputTime() const { return m_fInputTime; }
    int32_t GetVoice() const { return m_iVoice; }
    uint32_t GetActivator() const { return m_uActivator; }
    int32_t GetCameraReturns() const { return m_iCameraReturns; }
    bool IsLargeStoreWanted() const { return m_bLargeStoreWanted; }
    int32_t GetStoreRequests() const { return m_iStoreRequests; }
    int32_t GetPageLineCount() const { return m_iPageLineCount; }
    int32_t GetVisiblePageLines() const { return m_iVisiblePageLines; }
    float GetScrollOffset() const { return m_fScrollOffset; }
    // Stores the offset as given, with no limit applied, so the caller keeps it within the page.
    void SetScrollOffset(float offset) { m_fScrollOffset = offset; }
    const char* GetPageLine(int32_t i) const
    {
        // Checked against the lines in use, not the 15 the array can hold, so text left from a
        // longer page is not returned. With 3 lines, index 2 gives the last one and index 3 gives
        // an empty string.
        return i >= 0 && i < m_iPageLineCount ? m_aszPageLines[i] : "";
    }
    // The pane pointers start as null, so a caller has to test the result before the panel has
    // been set up.
    CTextPane* GetLinePane() const { return m_pLinePane; }
    CTextPane* GetResponsePane() const { return m_pResponsePane; }
    const char* GetPrompt() const { return m_szPrompt; }
    const char* GetPlayerTag() const { return m_szTag; }
    // The panel's models: the background, the selection background and the speaker's
    // portrait (each null when it could not be made), and whether each is shown.
    IModel* GetBackgroundModel() const { return m_pBackground; }
    IModel* GetSelectionModel() const { return m_pSelectionBackground; }
    IModel* GetPortraitModel() const { return m_pPortrait; }
    // Reads the shown bit, not the model pointer. Whether the model exists is a separate question,
    // answered by GetBackgroundModel.
    bool IsBackgroundShown() const { return (m_uFlagsA & kPanelBackground) != 0; }
    bool IsSelectionShown() const { return (m_uFlagsA & kSelectionBackground) != 0; }
    // The last start request (name and the handles given), whether or not it started.
    const char* GetLastStarted() const { return m_lastStarted.c_str(); }
    uint32_t GetLastStartedActivator() const { return m_uLastStartedActivator; }
    uint32_t GetLastStartedOwner() const { return m_uLastStartedOwner; }

    // Display-time tokens of a block's text into text (and its speaker into speaker), both
    // of kTextChars characters.
    void FormatConversationText(const CBlock& block, char* text, char* speaker);
    void SplitPageLines(const char* text);
    void LayoutPanel();
    // The parts of CBlock::Display.
    void DisplayLine(CLineBlock& line);
    float DisplayResponse(CResponseBlock& response, int32_t position);

  private:
    // Lets the loader reach private members such as InsertFile, RegisterFile and ParseFile without
    // opening them to other callers.
    friend class CConversationLoader;
    // The six constants from here to kPanelReady are bits of m_uFlagsA and go with SetFlagA.
    static constexpr uint8_t kPanelBackground = 1u << 0;
    static constexpr uint8_t kSelectionBackground = 1u << 1;
    static constexpr uint8_t kActive = 1u << 2;
    static constexpr uint8_t kAiEnabled = 1u << 3;
    static constexpr uint8_t kEndPending = 1u << 4;
    static constexpr uint8_t kPanelReady = 1u << 5;
    // This constant and the next two are bits of m_uFlagsB and go with SetFlagB. kStartAllowed has
    // the same value as kSelectionBackground, and kAcceptEnabled the same as kEndPending, so
    // passing one to the other setter changes an unrelated flag.
    static constexpr uint8_t kStartAllowed = 1u << 1;
    static constexpr uint8_t kResponseAllowed = 1u << 2;
    static constexpr uint8_t kAcceptEnabled = 1u << 4;
    // Seven set bits, 0 to 6; the mask m_uAllowed starts from this value.
    static constexpr uint32_t kAllResponses = 0x7Fu;

    // Changes one bit and keeps the rest. With flags 0x05, switching 0x04 off gives 0x01. The cast
    // is there because the operators widen the bytes to int.
    void SetFlagA(uint8_t bit, bool on) { m_uFlagsA = uint8_t(on ? (m_uFlagsA | bit) : (m_uFlagsA & ~bit)); }
    void SetFlagB(uint8_t bit, bool on) { m_uFlagsB = uint8_t(on ? (m_uFlagsB | bit) : (m_uFlagsB & ~bit)); }
    bool RunConversationScript(const ConvText& script);
    void RunBlockScript(const CBlock& block);
    void RunChosenScript(const CBlock& block);
    CActor* GetConversationActivator() const;
    CActor* GetHero() const;
    void BeginConversation(CConversationFile& file, const char* participant, int32_t fileIndex);
    void PresentLine(CLineBlock& line);
    void PlayLineVoice(const CLineBlock& line);
    void ShowResponses(CLineBlock& line);
    int32_t FirstSelectableResponse(const CLineBlock& line) const;
    bool PlayResponseSound(uint32_t handle);
    void ChooseResponse(uint32_t handle);
    uint32_t PickResponseLine(CResponseBlock& response);
    void ArmResponses(CLineBlock& line);
    void EndByResponse();
    void ReturnCamera();
    void SetConversationShown(bool active);
    void SuspendActors();
    void RestoreActors();
    void ClearPanes();
    // Shows or hides a panel model (attached to the HUD while shown) with its shown bit.
    void ShowPanelModel(IModel* model, uint8_t bit, bool shown);
    // The portrait has its own release step because it depends on the speaker, unlike the two
    // background models.
    void ReleasePortrait();
    void MakePortrait(const char* speaker);
    void PlacePanelBackgrounds();
    void ReadControls(bool& accept, int32_t& step);
    void ZeroAxes();
    bool IsChooser() const;
    void SetPanesVisible(bool visible);
    void UpdatePrompt(float gameTime);
    void InsertFile(const ConvText& key, CConversationFile* file);
    CConversationFile* RegisterFile(const ConvText& key);
    void ParseFile(CConversationFile& file, const XmlbNode* root, const char* path);

    // The files by name, kept in name order (the order is the file index).
    ConvText m_aFileKeys[kMaxFiles];
    // Parallel to m_aFileKeys: entry i here belongs to name i there. Moving one array without the
    // other would file a conversation under the wrong name.
    CConversationFile* m_apFiles[kMaxFiles] = {};
    int32_t m_iFiles = 0;
    // Kept as a key and not as an index, because inserting a name in front shifts the indexes but
    // leaves names as they are.
    ConvText m_currentFileKey;

    uint32_t m_uCurrentLine = 0;
    // Sized by the number of children a block can have, like m_aiResponseLines below, so an entry
    // per child fits. m_iChoiceCount goes with this array.
    int32_t m_aiChoices[CBlock::kMaxChildren] = {};
    int32_t m_iChoiceCount = 0;
    uint8_t m_uFlagsA = 0;
    int32_t m_iSelected = 0;
    int32_t m_iShownCount = 0;
    float m_fNextStartTime = 0.0f;
    // Entities are remembered as 32-bit handles, not pointers, so no entity address is kept here
    // between updates.
    uint32_t m_uOwner = 0;
    uint32_t m_uActivator = 0;
    uint32_t m_uCameraTarget = 0;
    uint8_t m_auRunOnce[kRunOnceBytes] = {};
    float m_fInputTime = 0.0f;
    int32_t m_aiResponseLines[CBlock::kMaxChildren] = {};
    int32_t m_iVoice = -1;
    int32_t m_iEvaluated = 0;
    uint32_t m_uListener = 0;
    uint32_t m_uPendingChoice = 0;
    // The initialiser sets the accept bit alone, so starting and responding both read as not
    // allowed until SetStartAllowed and SetResponseAllowed switch them on.
    uint8_t m_uFlagsB = kAcceptEnabled;
    uint32_t m_uAllowed = kAllResponses;
    bool m_bLargeStoreWanted = false;
    int32_t m_iStoreRequests = 0;
    float m_fNow = 0.0f;
    int32_t m_iCameraReturns = 0;

    // The panel.
    CTextPane* m_pLinePane = nullptr;
    CTextPane* m_pResponsePane = nullptr;
    // Room for 15 lines of 512 characters and a closing zero. The first m_iPageLineCount entries
    // are the ones GetPageLine gives out.
    char m_aszPageLines[kPageLines][kTextChars + 1] = {};
    int32_t m_iPageLineCount = 0;
    int32_t m_iVisiblePageLines = 0;
    float m_fScrollOffset = 0.0f;
    int32_t m_iPanelLineCount = 0;
    SVec3 m_vGlyphAnchor{0.0f, 0.0f, 0.0f};
    char m_szPrompt[kTextChars + 1] = {};
    char m_szTag[kTextChars + 1] = {};
    // The controller the latest reads made primary; -1 when they kept the primary one.
    int32_t m_iReadController = -1;
    CSafePtr<IModel> m_pBackground;
    CSafePtr<IModel> m_pSelectionBackground;
    CSafePtr<IModel> m_pPortrait;

    // Filled for a request that did not start as well, so it tells what was asked for, not what is
    // running; IsActive answers that.
    quib::string_vs<48> m_lastStarted;
    uint32_t m_uLastStartedActivator = 0;
    uint32_t m_uLastStartedOwner = 0;
};

// Built on first use in game memory pool 15; destroyed at client shut-down.
CConversationSystem& GetConversationSystem();
void DestroyConversationSystem();
