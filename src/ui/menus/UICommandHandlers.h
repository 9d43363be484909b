// The handlers of the user-interface commands that live outside UICommands.cpp, and the
// helpers the handlers share.
#pragma once
#include <cstdint>

namespace uicmd
{
// Copies the command's argument text from the cursor up to the next ";" or line break
// (blanks around it dropped, cut to the size) and leaves the cursor there, so that the
// line's next command still runs.
void TakeCommandText(const char** cursor, char* out, int32_t size);
// True when the built line fits a queued or deferred command line; otherwise reports
// the line as not run.
bool FitsCommandLine(const char* line, const char* what);
// The text id a lost-connection dialog shows for the id given; -1 for none (9999).
int32_t MapLostConnectionText(int32_t id);

void CloseMenuCommand(const char** cursor);
void CloseAllMenusCommand(const char** cursor);
void SetViewImageCommand(const char** cursor);
void SetNextMovieCommand(const char** cursor);
void OptionsCommand(const char** cursor);
void SaveOptionsCommand(const char** cursor);
void OpenCharactersMenuCommand(const char** cursor);
void SetCommand(const char** cursor);
void SetFromMousePosCommand(const char** cursor);
void SetIncrementCommand(const char** cursor);
void SetDecrementCommand(const char** cursor);
void SetListCommand(const char** cursor);
void SaveGameCommand(const char** cursor);
void LoadGameCommand(const char** cursor);
void MenuChangeModeCommand(const char** cursor);
void MenuSetModeCommand(const char** cursor);
void DelayedCommand(const char** cursor);
void LostConnectDialogCommand(const char** cursor);
void LostHostConnectDialogCommand(const char** cursor);
void StartLoadedOnlineGameCommand(const char** cursor);
void SetupHostCommand(const char** cursor);
void GameSearchCommand(const char** cursor);
void CompleteLoadCommand(const char** cursor);
void SimSummaryResponseCommand(const char** cursor);
void OptionMenuBindingEditCommand(const char** cursor);
} // namespace uicmd
