# Battle hand-off form: play destroys the menu world around the stub battle; a new world enters
# scene 1 (the ninja pages) again with the menu sounds, and the title's quit item still ends the
# module.
set(SHOTS 380:battle-title.png 760:battle-setup-after.png)
set(TITLE_SHOT battle-title.png)
function(check_log)
  expect_in_order("===== vlib init 1 =====" "===== vlib init 2 =====" "===== psppebblo ====="
                  "fw_shell: menu sounds loaded" "enterSetupScene: veilrunner pages" "fw_shell: play set up"
                  "vlibSoundBgmStop" "fw_shell: battle starts, world destroyed" "fw_shell: battle ends"
                  "fw_shell: menu sounds loaded" "enterSetupScene: veilrunner pages"
                  "===== pspmgmenu end =====")
  expect("===== fc = 10, fa = ")
  expect_hand_over()
  probe(cell ${DIR}/battle-setup-after.png 16 300 100)
endfunction()
