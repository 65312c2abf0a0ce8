# The source layers, lowest first, one level to an element: a folder of
# src/ includes only its own level's headers and those of levels below.
# Folders that share a level (joined by ",") never include each other:
# the scan returns results and the sinks print them, neither knowing the
# other. scripts/check_layers.sh reads this line as well.
set(ZORVANE_LAYER_LEVELS base os dos report,stats discovery driver)
set(ZORVANE_LAYERS)
foreach(level ${ZORVANE_LAYER_LEVELS})
  string(REPLACE "," ";" folders "${level}")
  list(APPEND ZORVANE_LAYERS ${folders})
endforeach()
