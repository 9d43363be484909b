# Fuzz target of the conversation loader, seeded with the demo's conversation files.
qzt_fuzz(conversation ${CMAKE_CURRENT_LIST_DIR}/fuzz_conversation.cpp)
set(conversation_seeds ${CMAKE_BINARY_DIR}/seeds/conversation)
add_custom_target(fuzz_conversation_seeds
  COMMAND ${CMAKE_COMMAND} -E make_directory ${conversation_seeds}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/data-stage/conversations ${conversation_seeds}
  DEPENDS data)
add_dependencies(fuzz_conversation fuzz_conversation_seeds)
