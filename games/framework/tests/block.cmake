# Block's ranking page: the fixture's newest best entry in yellow with cell 98 for its rank.
set(SHOTS 660:setup-ranking.png)
set(TITLE_SHOT "")
function(check_log)
  expect_in_order("fw_shell: save data loaded" "enterSetupScene: block pages")
  expect_hand_over()
  probe(ranking ${DIR}/setup-ranking.png)
endfunction()
