# adhoc_fakes(TARGET): links the stand-ins of fakes.cpp over the platform's calls.
function(adhoc_fakes target)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fakes.cpp)
  foreach(call
      _Z10sceNetInitiiiii _Z10sceNetTermv _Z15sceNetAdhocInitv _Z15sceNetAdhocTermv
      _Z18sceNetAdhocctlInitiiPK21SceNetAdhocctlAdhocId _Z18sceNetAdhocctlTermv
      _Z24sceNetAdhocctlAddHandlerPFviiPvES_ _Z24sceNetAdhocctlDelHandleri _Z21sceNetAdhocctlConnectPKc
      _Z22sceNetAdhocctlGetStatePi _Z24sceNetAdhocctlDisconnectv _Z26sceNetAdhocctlExitGameModev
      _Z33sceNetAdhocctlCreateEnterGameModePKciiPKhji _Z31sceNetAdhocctlJoinEnterGameModePKcPKhji
      _Z29sceNetAdhocctlGetGameModeInfoP26SceNetAdhocctlGameModeInfo _Z23sceNetGetLocalEtherAddrPh
      _Z23sceNetAdhocMatchingIniti _Z23sceNetAdhocMatchingTermv _Z25sceNetAdhocMatchingCreateiitijjijPFviiPhiPvE
      _Z24sceNetAdhocMatchingStartiiiiiiPKv _Z23sceNetAdhocMatchingStopi _Z25sceNetAdhocMatchingDeletei
      _Z31sceNetAdhocMatchingSelectTargetiPKhiPKv _Z31sceNetAdhocMatchingCancelTargetiPKh
      _Z30sceNetAdhocMatchingSetHelloOptiiPKv _Z20sceNetAdhocPdpCreatePKhtji _Z20sceNetAdhocPdpDeleteii
      _Z18sceNetAdhocPdpSendiPKhtPKvjji _Z18sceNetAdhocPdpRecviPhPtPvPiji
      _Z31sceNetAdhocGameModeCreateMasterPvj _Z31sceNetAdhocGameModeDeleteMasterv _Z31sceNetAdhocGameModeUpdateMasterv
      _Z32sceNetAdhocGameModeCreateReplicaPKhPvj _Z32sceNetAdhocGameModeDeleteReplicai
      _Z32sceNetAdhocGameModeUpdateReplicaiP29SceNetAdhocGameModeBufferStat
      _Z26sceKernelGetSystemTimeWidev _Z30sceRtcGetCurrentClockLocalTimeP14ScePspDateTime
      _Z26sceUtilityNetconfInitStartP22SceUtilityNetconfParam _Z26sceUtilityNetconfGetStatusv
      _Z23sceUtilityNetconfUpdatei _Z30sceUtilityNetconfShutdownStartv
      _Z28sceUtilityMsgDialogInitStartP24SceUtilityMsgDialogParam _Z28sceUtilityMsgDialogGetStatusv
      _Z25sceUtilityMsgDialogUpdatei _Z32sceUtilityMsgDialogShutdownStartv)
    target_link_options(${target} PRIVATE -Wl,--wrap=${call})
  endforeach()
endfunction()
