/*
 * A state machine that takes one character per step. NextToken starts in kSkip and hands the
 * character at mRead to the step function of the current state until that state is kDone; the loop
 * advances mRead after the step, so the steps move it only to skip or reread a character. The
 * token is gathered in mToken, which the next call overwrites, so callers must copy what they
 * keep. SetText stores only the pointer: the text must outlive the reading.
 */
#include "TextTokenizer.h"

#include "SlStr.h"

namespace
{

enum TokenState
{
    kSkip,
    kQuoted,
    kBare,
    kLineComment,
    kBlockComment,
    kDone,
};

const char kEofInQuote[] = "End of file found... expected closing quote while parsing string.";
const char kNewlineInQuote[] = "Newline found... expected closing quote while parsing string.";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

TextTokenizer::TextTokenizer()
    : mWrite(mToken), mText(nullptr), mErrorText(nullptr), mError(false), mState(kSkip), mRead(nullptr)
{
    mToken[0] = 0;
}

void TextTokenizer::SetText(const char* text, char* errorText)
{
    mText = text;
    mRead = text;
    mErrorText = errorText;
    mError = false;
}

void TextTokenizer::Rewind()
{
    mRead = mText;
    mError = false;
}

void TextTokenizer::Append(char c)
{
    // One byte is held back for the terminating zero that NextToken writes.
    if (mWrite < mToken + kTokenSize - 1)
        *mWrite++ = c;
}

void TextTokenizer::Fail(const char* message)
{
    if (mErrorText)
        SlStrCopy(mErrorText, message, kTokenErrorSize);
    mError = true;
    // Drops the part of the token read so far, so none of it is left in mToken.
    mWrite = mToken;
    mState = kDone;
}

// A backslash at the read position opens a comment when followed by '*' or another backslash.
void TextTokenizer::StepSkip(char c)
{
    if (c == 0)
        mState = kDone;
    else if (c == '"')
        mState = kQuoted;
    else if (c == '\\' && (mRead[1] == '*' || mRead[1] == '\\'))
    {
        // mRead moves over the backslash here and over the second character in the loop, so that
        // the '*' of an opening is not taken for the start of a closing.
        mState = mRead[1] == '*' ? kBlockComment : kLineComment;
        mRead++;
    }
    else if (!IsSpace(c))
    {
        mState = kBare;
        mRead--; // taken again by the bare state
    }
}

// A string must close on its own line. After a newline failure the loop still passes the newline,
// so the next call goes on with the following line.
void TextTokenizer::StepQuoted(char c)
{
    if (c == '"')
        mState = kDone;
    else if (c == 0)
        Fail(kEofInQuote);
    else if (c == '\n')
        Fail(kNewlineInQuote);
    else
        Append(c);
}

void TextTokenizer::StepBare(char c)
{
    // A quote inside a bare token is an ordinary character: ab"c is one token.
    if (c == 0 || IsSpace(c))
        mState = kDone;
    else if (c == '\\' && (mRead[1] == '*' || mRead[1] == '\\'))
    {
        // The token ends here; the comment is skipped by the next call.
        mState = kDone;
        // Cancels the loop's advance, so the next call meets the backslash again and sees a whole
        // comment opening.
        mRead--;
    }
    else
        Append(c);
}

void TextTokenizer::StepLineComment(char c)
{
    if (c == 0 || c == '\n')
        mState = kSkip;
}

void TextTokenizer::StepBlockComment(char c)
{
    // A block comment left open runs to the end of the text and is not an error. A closed one
    // returns to kSkip, so the search for a token goes on within the same call.
    if (c == 0)
        mState = kDone;
    else if (c == '*' && mRead[1] == '\\')
    {
        mState = kSkip;
        mRead++;
    }
}

const char* TextTokenizer::NextToken()
{
    mError = false;
    // Also covers a tokenizer that was given no text yet.
    if (!mRead || *mRead == 0)
        return nullptr;
    mWrite = mToken;
    mState = kSkip;
    while (mState != kDone)
    {
        char c = *mRead;
        switch (mState)
        {
        case kSkip:
            StepSkip(c);
            break;
        case kQuoted:
            StepQuoted(c);
            break;
        case kBare:
            StepBare(c);
            break;
        case kLineComment:
            StepLineComment(c);
            break;
        default:
            StepBlockComment(c);
            break;
        }
        // The terminating zero is never passed, so the next call sees the end.
        if (c != 0)
            mRead++;
        else
            mState = kDone;
    }
    *mWrite = 0;
    // Text that held only spaces or comments ends with nothing written and gives NULL without an
    // error.
    if (mError || mWrite == mToken)
        return nullptr;
    return mToken;
}
