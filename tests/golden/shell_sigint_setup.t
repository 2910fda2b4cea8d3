Ctrl-C during set-up is not intercepted: the signal's default action
ends the program.
@sh rivuzaz-disk create disk.img --cylinders 306 --heads 4
@sh printf 'SHELL 306x4:305:128:305:3:5:1\n-1:0:4\n0\n' > RIVUZAZ.CNF
@args --disk0 disk.img
@after [300]: 
@sigint
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: \
@stderr
@status signal 2
