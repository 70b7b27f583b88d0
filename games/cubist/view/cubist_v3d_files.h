// The 3D view's file names: each character's figure and its seven motions, and the archive each
// character's files are in. The view loads them and the disc writer writes them.
#pragma once

namespace cubist {

struct CharacterFiles {
  const char* model;
  const char* motions[7];  // poses 0..6: wait, run, fall, press, stand, balance, roll
};

inline constexpr CharacterFiles kCharacterFiles[9] = {
    {"orin_00.qms.psp.qmr",
     {"orin_00.qms.qmm", "orin_01.qms.qmm", "orin_06.qms.qmm", "orin_04.qms.qmm", "orin_05.qms.qmm",
      "orin_02.qms.qmm", "orin_03.qms.qmm"}},
    {"bram.psp.qmr", {"A_WAIT.qmm", "A_RUN.qmm", "A_FALL.qmm", "A_PRES.qmm", "A_STANDS.qmm", "A_BALAN.qmm", "A_ROLL.qmm"}},
    {"cleo.psp.qmr", {"p_wait.qmm", "p_run.qmm", "p_fall.qmm", "p_pres.qmm", "p_stands.qmm", "p_balan.qmm", "p_roll.qmm"}},
    {"dorn.psp.qmr", {"t_wait.qmm", "t_run.qmm", "t_fall.qmm", "t_pres.qmm", "t_stands.qmm", "t_balan.qmm", "t_roll.qmm"}},
    {"esme.psp.qmr", {"c_wait.qmm", "c_run.qmm", "c_fall.qmm", "c_pres.qmm", "c_stands.qmm", "c_balan.qmm", "c_roll.qmm"}},
    {"fitz.psp.qmr", {"d_wait.qmm", "d_run.qmm", "d_fall.qmm", "d_pres.qmm", "d_stands.qmm", "d_balan.qmm", "d_roll.qmm"}},
    {"gale.psp.qmr", {"k_wait.qmm", "k_run.qmm", "k_fall.qmm", "k_pres.qmm", "k_stands.qmm", "k_balan.qmm", "k_roll.qmm"}},
    {"hale.psp.qmr", {"m_wait.qmm", "m_run.qmm", "m_fall.qmm", "m_pres.qmm", "m_stands.qmm", "m_balan.qmm", "m_roll.qmm"}},
    {"ivo.psp.qmr", {"s_wait.qmm", "s_run.qmm", "s_fall.qmm", "s_pres.qmm", "s_stands.qmm", "s_balan.qmm", "s_roll.qmm"}}};

// The archive that holds character c's files.
inline constexpr const char* kCharacterArchives[9] = {
    "cubist_ch07.arc", "cubist_ch01.arc", "cubist_ch04.arc", "cubist_ch02.arc", "cubist_ch05.arc",
    "cubist_ch06.arc", "cubist_ch08.arc", "cubist_ch03.arc", "cubist_ch09.arc"};

}  // namespace cubist
