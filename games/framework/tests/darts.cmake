# Darts pages end to end: the stub play reads the chosen settings twice (kept between visits), and
# the top page's screenshot shows the summary panel and the highlighted entry.
set(SHOTS 1000:setup-summary.png 1480:setup-again.png)
set(TITLE_SHOT "")
function(check_log)
  expect_in_order("enterSetupScene: darts pages" "vlibSoundPlay se 17" "vlibSoundPlay se 15"
                  "fw_shell: play set up, players 1, rule 2, level 2"
                  "enterSetupScene: darts pages" "fw_shell: play set up, players 1, rule 2, level 2"
                  "sceKernelLoadExec")
  probe(summary ${DIR}/setup-summary.png 0)
  probe(summary ${DIR}/setup-again.png 1)
endfunction()
