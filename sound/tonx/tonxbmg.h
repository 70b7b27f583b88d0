// Sound buffer manager: reference-counted byte ring buffers known by small ids, written by the
// game and read by the back end, with alignment for the consumer and a low-fill report.
#pragma once

#include <cstdint>

using tonxBmgReleaseCallback = void (*)(void* memory, int size);
using tonxBmgLowCallback = void (*)(intptr_t user, intptr_t value);

int tonxBmgCreate(void* memory, int size, tonxBmgReleaseCallback release);
int tonxBmgLock(int id);
int tonxBmgFree(int id);
int tonxBmgGetRefCount(int id);
int tonxBmgAlignBuf(int id, int alignment, int granule);
uint8_t* tonxBmgGetBuf(int id);
int tonxBmgGetSize(int id);
uint8_t* tonxBmgGetHead(int id);
uint8_t* tonxBmgGetTail(int id);
uint8_t* tonxBmgGetHeadOfs(int id, int k);
uint8_t* tonxBmgGetTailOfs(int id, int k);
int tonxBmgGetFree(int id);
int tonxBmgGetLinearFree(int id);
int tonxBmgGetLeft(int id);
int tonxBmgGetLinearLeft(int id);
int tonxBmgGetLinearLeftAt(int id, int k);
int tonxBmgIncBuf(int id, int n);
int tonxBmgDecBuf(int id, int n);
int tonxBmgWrite(int id, const void* data, int bytes);
int tonxBmgRead(int id, void* out, int bytes);
int tonxBmgWriteTerm(int id);
int tonxBmgIsFinished(int id);
int tonxBmgSetLowBufCallback(int id, tonxBmgLowCallback function, intptr_t user, int threshold, intptr_t value);

int tonxBmgInit(const char* text);
void tonxBmgTerm();
int tonxBmgGetSlotCount();
int tonxBmgGetFreeCount();
int tonxBmgListIds(int* out);
