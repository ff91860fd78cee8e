// The script library "Entity": class registration, searches and messages to entities, which cross to the
// scripts as light userdata of their nodes (the global NULLENT is the null entity).
#pragma once

class ScriptHost;

constexpr const char* kScriptLibEntityName = "Entity";
constexpr const char* kScriptNullEntity = "NULLENT";
constexpr const char* kScriptBadEntity = "Bad entity pointer.";

// Registers the table "Entity" with its thirteen functions, then NULLENT. 0, or -1 when either failed.
// Entities given by scripts are checked against the tree set with ScriptSetEntityRoot.
int ScriptLibEntityRegister(ScriptHost* host);
