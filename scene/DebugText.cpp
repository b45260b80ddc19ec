// DebugText.cpp: bounded copy of the host's debug string. Pure code.
#include "scene/DebugText.h"

unsigned CopyDebugText(const char* text, char (&buffer)[kDebugTextSize])
{
    unsigned length = 0;
    if (text) {
        while (length + 1 < kDebugTextSize && text[length] != '\0') {
            buffer[length] = text[length];
            ++length;
        }
    }
    buffer[length] = '\0';
    return length;
}
