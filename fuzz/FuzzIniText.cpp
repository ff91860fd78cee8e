// The text reader and the profile reader and writer over untrusted initialisation text.
#include "SlLog.h"
#include "SlMem.h"
#include "SlProfile.h"
#include "SlText.h"

#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace
{

void ReadThroughTextReader(const std::string& text, const std::string& section, const std::string& key)
{
    if (SlTextLoadBuffer("fuzz.ini", text.data(), (int)text.size()) != 0)
        return;
    SlTextSetSection(section.c_str());
    int i = 0;
    float f = 0;
    // Eight bytes hold "default" and its terminator exactly, so a longer value from the text has
    // to be cut.
    char small[8];
    SlTextGetInt(&i, key.c_str(), 1);
    SlTextGetFloat(&f, key.c_str(), 1);
    SlTextGetString(small, key.c_str(), "default", sizeof(small));
    SlTextLineReader* reader = SlTextOpenLines(key.c_str());
    // Section and key swap roles here, which looks up a second pair of arbitrary names, this time
    // with no default string.
    SlTextSetSection(key.c_str());
    SlTextGetString(small, section.c_str(), nullptr, sizeof(small));
    if (reader)
    {
        char line[16];
        // The cached text is dropped while the line reader is still open, so the reader must not
        // depend on it for the lines read below.
        SlTextUnload();
        while (SlTextReadLine(reader, line, sizeof(line)) == 0)
        {
        }
        SlTextCloseLines(reader);
    }
    SlTextUnload();
}

// Predicts what a value reads back as: cut at its first null byte, line breaks turned into spaces,
// blanks trimmed at both ends. "  a\nb " becomes "  a b ", then characters 2 to 4, "a b".
std::string Written(const std::string& value)
{
    std::string text = value.c_str();
    for (char& c : text)
    {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void EditThroughProfile(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value)
{
    const char* found = nullptr;
    int length = 0;
    // Runs the search over the raw text only; its result is not checked, as the key may or may not
    // be there.
    SlProfileFind(text.data(), (int)text.size(), section.c_str(), key.c_str(), &found, &length);
    char* edited = nullptr;
    // An edit may be refused, but one that reports success must pass the check below.
    int editedSize = 0;
    if (SlProfileEdit(text.data(), (int)text.size(), section.c_str(), key.c_str(), value.c_str(), &edited,
                      &editedSize) != 0)
        return;
    // What was written must read back.
    if (!SlProfileFind(edited, editedSize, section.c_str(), key.c_str(), &found, &length) ||
        std::string(found, length) != Written(value))
        __builtin_trap();
    SlFree(edited);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    FuzzedDataProvider input(data, size);
    std::string section = input.ConsumeRandomLengthString(24);
    std::string key = input.ConsumeRandomLengthString(24);
    std::string value = input.ConsumeRandomLengthString(64);
    // Taken last, so the text gets whatever the three short strings leave.
    std::string text = input.ConsumeRemainingBytesAsString();
    ReadThroughTextReader(text, section, key);
    EditThroughProfile(text, section, key, value);
    return 0;
}
