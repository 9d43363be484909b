// The movie manager: one movie at a time through the engine's movie player, addressed by
// a generation-tested handle; the menu manager brings the player up, opens, plays, pauses
// and closes movies and the player again, and the scene's render advances the open movie
// once a frame.
#pragma once
#include <cstdint>

#include "gap/Core.h"
#include "gap/Movie.h"
#include "gap/Sg.h"
#include "gap/Texture.h"
#include "render/ProcGeometry.h"
#include "quib/string.h"

class CMovieManager
{
  public:
    static constexpr int32_t kPathSize = 256;

    // Creates the player; false when one exists already.
    bool Init();
    // Closes every open movie and drops the player.
    void Shutdown();
    // The handle of the opened movie (paused until PlayMovie), or -1: no player, a name that
    // is absolute, holds ".." or does not fit the path, a file not found or damaged, or the
    // slot taken by another movie. The same file opened again answers its handle.
    int32_t OpenMovie(const char* name, int32_t ignored, bool loop);
    void PlayMovie(int32_t handle);
    void PauseMovie(int32_t handle);
    void ResumeMovie(int32_t handle);
    void CloseMovie(int32_t handle);
    bool IsPaused(int32_t handle) const;
    // True for an invalid handle, a free slot, and an ended or failed movie.
    bool IsFinished(int32_t handle) const;
    float GetAspectRatio(int32_t handle) const;
    // Seconds of the frame shown: frame × divisor / rate; 0 for a rate of 0 or no movie.
    float GetTime(int32_t handle) const;
    // The player's update by the application time since the last call, while a movie is open.
    void UpdateMovies();
    // The movie's scene graph, the attribute set made at its open, which the movie node
    // draws; null for an invalid handle. The frames stay in the description.
    Gap::Sg::igNode* GetMovieSceneGraph(int32_t handle) const;

    // The movie path for a name: "movies/hd/" + language + "/" + name (+ ".bk2"), spread into
    // the letter folders of the file name's first two characters; false when the name is
    // refused or a piece does not fit.
    static bool BuildMoviePath(const char* name, const char* language, char (&out)[kPathSize]);

    bool HasPlayer() const { return m_bPlayer; }
    bool IsOpen() const { return m_bUsed; }
    const char* GetOpenPath() const { return m_path.c_str(); }
    const Gap::igMovieInfo& GetInfo() const { return m_info; }
    const Gap::igMoviePlayer& GetPlayer() const { return m_player; }

    // The texture handle of the movie's screen (its image the frame shown), 0 while none is open.
    uint32_t GetScreenTexture() const { return m_uScreenTexture; }
    // The texture key of the screen, in the texture cache's group 2.
    static constexpr const char* kScreenTextureName = "movies/screen";

  private:
    // The movie's screen: one quad of the movie's aspect over the interface's height,
    // centred on the movie model, showing the screen texture.
    class CScreen final : public IProcGeometryGenerator
    {
      public:
        explicit CScreen(const CMovieManager& owner) : m_owner(owner) {}
        void Generate(IProcGeometryBuilder& builder, float time, const Gap::Math::igMatrix44f* view,
                      bool lit) override;
        const char* GetName() const override { return "MovieScreen"; }

      private:
        const CMovieManager& m_owner;
    };
    // Makes the scene graph's screen for the open movie; false when a piece cannot be made.
    bool MakeScreen();
    void DropScreen();
    // The frame shown goes into the screen's image when it changed.
    void ShowFrame();

    bool IsValid(int32_t handle) const { return m_bPlayer && m_bUsed && handle >= 0 && handle == m_iHandle; }

    bool m_bPlayer = false;
    Gap::igMoviePlayer m_player;
    // The one slot: used bit, stored handle, key and description.
    bool m_bUsed = false;
    int32_t m_iHandle = 1;
    quib::string_vs<kPathSize> m_path;
    Gap::igMovieInfo m_info;
    Gap::igSmartPointer<Gap::Sg::igAttrSet> m_sceneGraph;
    Gap::igSmartPointer<Gap::Gfx::igImage> m_screenImage;
    Gap::igSmartPointer<Gap::Sg::igTextureAttr> m_screenAttr;
    Gap::igSmartPointer<Gap::Sg::igNode> m_screenNode;
    uint32_t m_uScreenTexture = 0;
    uint32_t m_uShownFrame = 0xFFFFFFFFu;
    CScreen m_screen{*this};
    // The clock's reading (stepped nanoseconds) at the last update, -1 before the first: the
    // step is taken between whole readings, so a movie lasts as many frames wherever on the
    // clock it starts.
    int64_t m_iLastUpdate = -1;
};

CMovieManager& GetMovieManager();
