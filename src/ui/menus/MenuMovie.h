// The movie screen ("MOVIE_MENU", menu "movie"): plays the menu movie the menu manager has
// queued with its subtitles from "movies/<name>.xmlb", offers skipping once the movie's
// skip time (the gallery's "skiptime") has passed, and afterwards plays the next queued
// movie, resumes the script waiting on the signal name, or returns to the gallery or the
// start menu.
#pragma once
#include <cstdint>

#include "core/HandleStr.h"
#include "ui/hud/Subtitles.h"
#include "ui/menus/Menu.h"

class CNetMsgHandler;

class CMenuMovie final : public CMenu
{
  public:
    // flags
    static constexpr uint8_t kSkipSequence = 1u << 0;
    static constexpr uint8_t kPromptShown = 1u << 1;
    static constexpr uint8_t kClosing = 1u << 2;
    static constexpr float kWaitPromptSeconds = 1.0f;
    static constexpr float kSkipPromptSeconds = 5.0f;
    static constexpr float kCloseDelaySeconds = 0.2f;

    ~CMenuMovie() override;

    void RunOpenCommand() override;
    void OnClose() override;
    // The back action never closes the movie screen.
    int32_t CloseSelf(int32_t how) override;
    void UpdateVisuals() override;
    void HandleInput() override;
    // The movie screen has no background movie: its own movie is left alone.
    void UpdateBackgroundMovie() override {}

    // Starts the named movie; false when it does not start.
    bool StartMovie(const char* name);
    // Whether the movie may be skipped now.
    bool CanSkip() const;
    // The movie has ended or was stopped: the next movie, the script's signal, the
    // gallery or the start menu.
    void OnMovieEnd();

    float GetSkipTime() const { return m_fSkipTime; }
    float GetSkipPromptTime() const { return m_fSkipPrompt; }
    float GetWaitPromptTime() const { return m_fWaitPrompt; }
    uint8_t GetFlags() const { return m_uFlags; }
    const char* GetMovieName() const { return m_name.c_str(); }
    const CSubtitleList& GetSubtitles() const { return m_subtitles; }

  private:
    bool PlayMovie();
    static uint32_t OnMovieMessage(struct SNetMsgArgs& args, CNetMsgHandler& handler);

    CSubtitleList m_subtitles;
    float m_fStartTime = 0.0f;
    float m_fSkipTime = 0.0f;
    float m_fSkipPrompt = 0.0f;
    float m_fWaitPrompt = 0.0f;
    float m_fCloseDelay = -1.0f;
    uint8_t m_uFlags = 0;
    CNetMsgHandler* m_pHandler = nullptr;
    handle_str<0> m_name;
};

CMenu* CreateMenuMovie(CMenuStore& store);
