// The script interpreter's lifetime as the application shell sees it.
#pragma once

void DestroyScriptSystem();
