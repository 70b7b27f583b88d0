# The platform model drawable over the platform model library, and its tests.
target_sources(engine_gu PRIVATE ${CMAKE_CURRENT_LIST_DIR}/vxgumodel.cpp)
target_link_libraries(engine_gu PUBLIC platform_graphics_model)
collection_test(engine_gu_model_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/model_test.cpp
  LIBS engine_gu tools_gmo tools_pictures)
