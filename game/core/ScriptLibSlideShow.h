// The script library "SlideShow": drives the show set with SlideShowLibSetShow.
#pragma once

class ScriptHost;
class SlideShow;

constexpr const char* kScriptLibSlideShowName = "SlideShow";

// The show the library's functions act on; with none they do nothing.
void SlideShowLibSetShow(SlideShow* show);
SlideShow* SlideShowLibGetShow();
// Registers the table "SlideShow". 0, or -1.
int SlideShowLibOpen(ScriptHost* host);
