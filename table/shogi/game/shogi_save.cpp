/*
 * Runs loading and saving of the game record one frame at a time. Update polls the utility or
 * dialog of the current state and hands its outcome to the matching handler, which settles in an
 * idle state, starts the next operation or asks a question that Answer resolves. Ordinary and
 * suspended-game saves are separate chains of states, but both build outRecord_ and copy it to
 * cardRecord_ only after a successful write.
 */
#include "table/shogi/game/shogi_save.h"

namespace shogi {

void ShogiSave::StartLoad() {
  done_ = false;
  backend_.StartLoad();
  state_ = kLoading;
}

// Clearing first leaves zero bytes where the owner writes no match, so nothing of an earlier game
// stays in the record. Match state 5 alone sets the suspended mark.
void ShogiSave::BuildRecord() {
  outRecord_.Clear();
  outRecord_.WriteHead(bestScore_, owner_.MatchState() == 5);
  owner_.WriteMatch(outRecord_);
}

// Tries the save again unless the player chose to play without one and there is no stick.
void ShogiSave::SaveAgain() {
  if (backend_.StickInserted() || !saveOff_) {
    done_ = false;
    BuildRecord();
    backend_.StartSave(outRecord_);
    state_ = kSaving;
  } else {
    done_ = true;
    state_ = kIdleSaveOff;
  }
}

// savingSuspended_ stays true through the questions and retries of this chain; only success or
// GiveUpSuspended clears it.
void ShogiSave::SaveResume() {
  BuildRecord();
  backend_.StartSave(outRecord_);
  savingSuspended_ = true;
  state_ = kSavingSuspended;
}

// State 10 means there is no match to return to, so the records are emptied and suspendSaved_ is
// set although nothing was written. In another state the match plays on.
void ShogiSave::GiveUpSuspended() {
  if (owner_.MatchState() == 10) {
    outRecord_.Clear();
    cardRecord_.Clear();
    suspendSaved_ = true;
  } else {
    owner_.ResumeMatch();
  }
  savingSuspended_ = false;
  state_ = kIdle;
}

void ShogiSave::Ask(SaveMessage message, int next) {
  backend_.Show(message);
  state_ = next;
}

void ShogiSave::LoadFinished(int result) {
  // Reset first, so an outcome other than a successful read leaves a best score of 0.
  bestScore_ = 0;
  if (result == 0) {
    size_t bytes = 0;
    const uint8_t* data = backend_.Loaded(bytes);
    cardRecord_.CopyFrom(data, bytes);
    bestScore_ = cardRecord_.BestScore();
    done_ = true;
    state_ = kIdle;
  } else if (result == 1 || result == 2) {
    StartLoad();
  } else if (result == kLoadNoStick) {
    Ask(SaveMessage::kNoStick, kAskNoStickLoad);
  } else if (result == kLoadBroken) {
    Ask(SaveMessage::kBrokenData, kAskBroken);
  } else if (result == kLoadNoData) {
    Ask(SaveMessage::kAutoSaveNotice, kNotice);
  } else {
    backend_.ShowError(result);
    state_ = kLoadError;
  }
}

void ShogiSave::SaveFinished(int result) {
  if (result == 0) {
    // The copy keeps cardRecord_ equal to what was written, so HasResumable answers without
    // another load.
    cardRecord_ = outRecord_;
    saveOff_ = false;
    done_ = true;
    state_ = kIdle;
  } else if (result == 1 || result == 2) {
    SaveAgain();
  } else if (result == kSaveNoStick) {
    Ask(SaveMessage::kNoStick, kAskNoStickSave);
  } else if (result == kSaveNoSpace) {
    Ask(SaveMessage::kNoSpace, kAskNoSpace);
  } else {
    backend_.ShowError(result);
    state_ = kSaveError;
  }
}

void ShogiSave::SuspendedSaveFinished(int result) {
  if (result == 0) {
    cardRecord_ = outRecord_;
    saveOff_ = false;
    suspendSaved_ = true;
    savingSuspended_ = false;
    state_ = kIdle;
  } else if (result == kSaveNoStick) {
    Ask(SaveMessage::kNoStick, kAskNoStickSuspended);
  } else if (result == kSaveNoSpace) {
    Ask(SaveMessage::kNoSpace, kAskNoSpaceSuspended);
  } else {
    backend_.ShowError(result);
    state_ = kSuspendedError;
  }
}

void ShogiSave::Answer(bool yes) {
  switch (state_) {
    case kAskBroken:
      if (!yes) return StartLoad();
      bestScore_ = 0;
      return SaveAgain();
    // The notice offers no choice: either answer goes on to SaveAgain with a best score of 0.
    case kNotice:
      bestScore_ = 0;
      return SaveAgain();
    case kAskNoStickLoad:
    case kAskLoadFailed:
      if (!yes) return StartLoad();
      saveOff_ = true;
      done_ = true;
      state_ = kIdle;
      return;
    case kAskNoStickSave:
    case kAskSaveFailed:
      if (!yes) return SaveAgain();
      saveOff_ = true;
      done_ = true;
      state_ = kIdle;
      return;
    case kAskNoSpace:
      if (!yes) {
        done_ = false;
        backend_.StartDeleteList();
        state_ = kDeleting;
        return;
      }
      done_ = true;
      state_ = kIdle;
      return;
    case kAskNoStickSuspended:
    case kAskSaveFailedSuspended:
      if (!yes) return SaveResume();
      return GiveUpSuspended();
    case kAskNoSpaceSuspended:
      if (!yes) {
        backend_.StartDeleteList();
        state_ = kDeletingSuspended;
        return;
      }
      // Emptied here in any match state, whereas GiveUpSuspended does so only in state 10. A
      // cleared record has no suspended mark, so HasResumable then returns false.
      outRecord_.Clear();
      cardRecord_.Clear();
      return GiveUpSuspended();
    default:
      return;
  }
}

void ShogiSave::Update() {
  switch (state_) {
    case kLoading:
      if (!backend_.Busy()) LoadFinished(backend_.Result());
      return;
    case kSaving:
      if (!backend_.Busy()) SaveFinished(backend_.Result());
      return;
    case kDeleting:
      if (!backend_.Busy()) SaveAgain();
      return;
    case kSavingSuspended:
      if (!backend_.Busy()) SuspendedSaveFinished(backend_.Result());
      return;
    case kDeletingSuspended:
      if (!backend_.Busy()) SaveResume();
      return;
    case kLoadError:
      // The error dialog has to close before the question opens, as both are polled through
      // DialogOpen.
      if (!backend_.DialogOpen()) Ask(SaveMessage::kLoadFailed, kAskLoadFailed);
      return;
    case kSaveError:
      if (!backend_.DialogOpen()) Ask(SaveMessage::kSaveFailed, kAskSaveFailed);
      return;
    case kSuspendedError:
      if (!backend_.DialogOpen()) Ask(SaveMessage::kSaveFailed, kAskSaveFailedSuspended);
      return;
    case kIdle:
    case kIdleSaveOff:
      return;
    // The remaining states are the questions and the notice; a closing button other than 1 counts
    // as no.
    default:
      if (!backend_.DialogOpen()) Answer(backend_.Button() == 1);
      return;
  }
}

}  // namespace shogi
