Ctrl-C at the prompt: a line end and a fresh prompt; the next command
still works.
@sh rivuzaz-disk create disk.img --cylinders 306 --heads 4
@sh printf 'SHELL 306x4:305:128:305:3:5:1\n-1:0:4\n0\n' > RIVUZAZ.CNF
@args --disk0 disk.img
@stdin



1


@after Cmd: 
@sigint
@after Cmd: 
@stdin
exit
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	SHELL 306x4     
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
@include help
Cmd: 
Cmd: \
@stderr
@status 0
