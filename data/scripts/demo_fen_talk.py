# The reed-cutter's post: whoever steps up to it talks with him.
startConversation("demo_reedcutter")
