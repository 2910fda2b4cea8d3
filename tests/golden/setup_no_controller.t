A base where no controller answers (310, while the controller is at 300)
ends the program after the controller test with status 1.
@sh rivuzaz-disk create disk.img --cylinders 306 --heads 4
@sh cp $SRC/shell/testdata/setup_one.cnf RIVUZAZ.CNF
@args --disk0 disk.img
@stdin
310


1
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

@stderr
\aController failed to respond
@status 1
