// The script library "Script": the script variables and the waits that suspend the calling script until
// the scheduler resumes it.
#pragma once

class ScriptHost;

constexpr const char* kScriptLibScriptName = "Script";
constexpr const char* kScriptReturnChunk = "Temp";

// Registers the table "Script" with its thirteen functions. 0, or -1 when it could not be registered.
int ScriptLibScriptRegister(ScriptHost* host);
