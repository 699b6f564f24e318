#pragma once
// The kernel's export ProjectWorkText(sink, context): the open project's text
// as a save would write it, with what is not the user's work (a sheet window's
// placement, the selection, a connection's net, chain and line type numbers) at
// fixed values, handed to sink in pieces in memory. The model, the project's
// file and the channel base stay as they are; nothing is written to a file.
// Two texts are equal exactly when the saves would hold the same work. The
// result is SaveProject's: 0, or negative when no text could be made (logged).

#include <cstdint>

extern "C" {

typedef void (*TTextSinkProc)(void* context, const char* data, int32_t size);
typedef int32_t (*TProjectWorkTextProc)(TTextSinkProc sink, void* context);

}  // extern "C"
