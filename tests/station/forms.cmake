# The windows' own behaviour: main window controls, starting-number dialog, port dialog.
quintaro_test(tst_frmMain SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmMain.cpp LIBS quintaro_station)
quintaro_test(tst_frmReset SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmReset.cpp LIBS quintaro_station)
quintaro_test(tst_frmOptions SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmOptions.cpp LIBS quintaro_station)
