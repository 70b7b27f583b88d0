# Block's top page: its four-entry menu starts below the picture's frame, whose bottom edge (cell
# 13) stays whole. Its ranking page: the fixture's newest best
# entry in yellow with cell 98 for its rank.
set(SHOTS 480:setup-top.png 660:setup-ranking.png)
set(TITLE_SHOT "")
function(check_log)
  expect_in_order("fw_shell: save data loaded" "enterSetupScene: block pages")
  expect_hand_over()
  probe(cell ${DIR}/setup-top.png 13 40 109)
  probe(ranking ${DIR}/setup-ranking.png)
endfunction()
