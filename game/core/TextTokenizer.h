// Splits a text into quoted and bare tokens, skipping backslash comments.
#pragma once

constexpr int kTokenSize = 1024;
constexpr int kTokenErrorSize = 256;

class TextTokenizer
{
  public:
    TextTokenizer();
    // errorText: kTokenErrorSize bytes for the message of a bad token, or NULL.
    void SetText(const char* text, char* errorText = nullptr);
    void Rewind();
    // The next token, or NULL at the end of the text or for a bad token (Error() then tells). Comments are
    // skipped; a token longer than kTokenSize - 1 characters is cut there (the rest of it is skipped).
    const char* NextToken();
    bool Error() const { return mError; }

    char mToken[kTokenSize];
    char* mWrite;
    const char* mText;
    char* mErrorText;
    bool mError;
    int mState;
    const char* mRead;

  private:
    void Append(char c);
    void Fail(const char* message);
    void StepSkip(char c);
    void StepQuoted(char c);
    void StepBare(char c);
    void StepLineComment(char c);
    void StepBlockComment(char c);
};
