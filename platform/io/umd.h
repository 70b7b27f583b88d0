// The console's disc drive. The disc tree is always in the drive and ready, unless the input
// script takes the disc out: then the drive reports no medium, disc files answer "no medium", waits
// for a drive state block until the disc is back, and the registered disc callbacks are notified
// of every change with the new drive state.
#pragma once

#include "platform/kernel/types.h"

// Drive state bits (sceUmdGetDriveStat, sceUmdWaitDriveStat*, the disc callback's argument).
constexpr int SCE_UMD_NOT_PRESENT = 0x01;
constexpr int SCE_UMD_PRESENT = 0x02;
constexpr int SCE_UMD_CHANGED = 0x04;
constexpr int SCE_UMD_INITING = 0x08;
constexpr int SCE_UMD_INITED = 0x10;
constexpr int SCE_UMD_READY = 0x20;

// 1 when a disc is in the drive, 0 when not.
int sceUmdCheckMedium();
// Mounts the disc on the alias ("disc0:"). Mode 1. 0, or kErrorUmdNoMedium without a disc.
int sceUmdActivate(int mode, const char* aliasName);
int sceUmdGetDriveStat();
// Wait until the drive state shares a bit with stat. A timeout of 0 waits without limit; the CB
// form runs the thread's callbacks while it waits. 0, or the kernel's time-out code.
int sceUmdWaitDriveStat(int stat);
int sceUmdWaitDriveStatWithTimer(int stat, SceUInt timeout);
int sceUmdWaitDriveStatCB(int stat, SceUInt timeout);
int sceUmdRegisterUMDCallBack(SceUID cbid);
int sceUmdUnRegisterUMDCallBack(SceUID cbid);

namespace platform::io {

// Disc insertion, as the input script's events change it.
void setDiscInserted(bool inserted);
bool discInserted();

}  // namespace platform::io
